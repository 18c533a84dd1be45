// The main window's part of the settings file.
#include "app/main_window.h"

#include "core/number_text.h"
#include "core/shared_settings.h"
#include "settings/readout_settings.h"
#include "settings/settings_file.h"
#include "widgets/bevel_panel.h"

#include <QLineEdit>

// Moves this window's part of the settings between a record, its boxes and the shared state.
// Without a record the load returns at once, so boxes, colours and switch keep the values they
// already have. Gathering reads the boxes' current text, not the numbers loaded earlier, so an
// edit made since then is what reaches the record.
void MainWindow::loadSettings(const std::optional<SettingsRecord> &record)
{
    if (!record)
        return;
    SharedSettings &s = m_state;
    const ReadoutSettings readout = readoutSettingsFrom(record);
    stepPixelsEdit->setText(boxText(readout.numbers.stepPixels));
    pollIntervalEdit->setText(boxText(readout.numbers.pollInterval));
    gridLinesEdit->setText(boxText(readout.numbers.gridLines));
    fullScaleEdit->setText(boxText(readout.numbers.fullScale));
    s.ChannelColor = record->ChannelColor;
    s.GridColor = record->GridColor;
    s.BackColor = record->BackColor;
    s.OffsetStep = record->OffsetStep;
    recordingSwitch->setLowered(readout.recording);
}

void MainWindow::gatherSettings(SettingsRecord &record) const
{
    const SharedSettings &s = m_state;
    // The second argument stands in for text that gives no number: 1 for the pixel step, 10 for
    // the other three boxes.
    record.StepPixels = parseIntOr(stepPixelsEdit->text(), 1);
    record.PollSpeed = parseIntOr(pollIntervalEdit->text(), 10);
    record.GridLineCount = parseIntOr(gridLinesEdit->text(), 10);
    record.FullScale = parseIntOr(fullScaleEdit->text(), 10);
    record.ChannelColor = s.ChannelColor;
    record.GridColor = s.GridColor;
    record.BackColor = s.BackColor;
    record.DetailRecording = recordingSwitch->isLowered() ? 1 : 0;
}
