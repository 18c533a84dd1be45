// The main window's part of the settings file.
#include "app/main_window.h"

#include "core/measurement_state.h"
#include "core/number_text.h"
#include "settings/settings_file.h"
#include "widgets/bevel_panel.h"

#include <QLineEdit>

void MainWindow::loadSettings()
{
    const std::optional<SettingsRecord> record = readSettingsRecord();
    if (!record)
        return;
    MeasurementState &s = m_state;
    stepPixelsEdit->setText(QString::number(record->StepPixels));
    pollIntervalEdit->setText(QString::number(record->PollSpeed));
    gridLinesEdit->setText(QString::number(record->GridLineCount));
    fullScaleEdit->setText(QString::number(record->FullScale));
    s.ChannelColor = record->ChannelColor;
    s.GridColor = record->GridColor;
    s.BackColor = record->BackColor;
    s.OffsetStep = record->OffsetStep;
    recordingSwitch->setLowered(record->DetailRecording == 1);
}

void MainWindow::gatherSettings(SettingsRecord &record) const
{
    const MeasurementState &s = m_state;
    record.StepPixels = parseIntOr(stepPixelsEdit->text(), 1);
    record.PollSpeed = parseIntOr(pollIntervalEdit->text(), 10);
    record.GridLineCount = parseIntOr(gridLinesEdit->text(), 10);
    record.FullScale = parseIntOr(fullScaleEdit->text(), 10);
    record.ChannelColor = s.ChannelColor;
    record.GridColor = s.GridColor;
    record.BackColor = s.BackColor;
    record.DetailRecording = recordingSwitch->isLowered() ? 1 : 0;
}
