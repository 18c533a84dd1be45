// The main window's part of the settings file.
#include "app/program.h"
#include "app/tform1.h"
#include "platform/number_text.h"
#include "settings/settings_file.h"
#include "widgets/bevel_panel.h"

#include <QLineEdit>

void TForm1::zagr()
{
    const std::optional<SettingsRecord> record = ReadSettingsRecord();
    if (!record)
        return;
    MeasurementState &s = m_program.state;
    // acquisitionTick parses Edit6 and Edit7 at every tick, so filling the boxes is enough to put
    // a loaded step and interval into effect.
    Edit6->setText(QString::number(record->StepPixels));
    Edit7->setText(QString::number(record->PollSpeed));
    Edit8->setText(QString::number(record->GridLineCount));
    Edit9->setText(QString::number(record->FullScale));
    s.ChannelColor = record->ChannelColor;
    s.GridColor = record->GridColor;
    s.BackColor = record->BackColor;
    s.OffsetStep = record->OffsetStep;
    // Only 1 lowers the panel, so 0 or 2 raises it; gatherSettings writes back just 1 or 0.
    Panel4->setLowered(record->DetailRecording == 1);
}

// Fields not assigned here, OffsetStep among them, keep what the caller put in record.
void TForm1::gatherSettings(SettingsRecord &record) const
{
    const MeasurementState &s = m_program.state;
    record.StepPixels = parseIntOr(Edit6->text(), 1);
    record.PollSpeed = parseIntOr(Edit7->text(), 10);
    record.GridLineCount = parseIntOr(Edit8->text(), 10);
    record.FullScale = parseIntOr(Edit9->text(), 10);
    record.ChannelColor = s.ChannelColor;
    record.GridColor = s.GridColor;
    record.BackColor = s.BackColor;
    record.DetailRecording = Panel4->isLowered() ? 1 : 0;
}
