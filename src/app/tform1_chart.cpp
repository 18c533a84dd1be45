// The main window's acquisition tick and chart redraw.

#include "app/tform1.h"

#include "widgets/bevel_panel.h"
#include "app/program.h"
#include "chart/chart_grid.h"
#include "chart/chart_image.h"
#include "chart/chart_tick.h"
#include "device/emulation.h"
#include "indicators/indicator_window.h"
#include "platform/number_text.h"
#include "settings/tform3.h"
#include "settings/tform7.h"
#include "settings/voltage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
// Short intervals need the precise timer to keep their pace. Setting the
// interval restarts a running timer, so an unchanged one is left alone: the
// ticks then keep their pace instead of waiting a whole interval after each.
void setTickInterval(QTimer *timer, int ms)
{
    if (timer->interval() == ms)
        return;
    timer->setTimerType(ms < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer->setInterval(ms);
}

} // namespace

void TForm1::Button2Click()
{
    MeasurementState &s = m_program.state;

    // 1. Step and interval, read afresh at every tick.
    s.StepX = parseIntOr(Edit6->text(), 1);
    s.PollInterval = parseIntOr(Edit7->text(), 1000);
    if (s.PollInterval <= 0) // a negative interval ticks at 1 ms like 0
        s.PollInterval = 1;
    setTickInterval(Timer1, s.PollInterval);
    setTickInterval(Timer2, s.PollInterval);

    // 2. Voltage texts; a switched-off input reads 0.
    const TForm3 &inputs = *m_program.forms.form3;
    for (int k = 1; k <= 5; ++k) {
        if (!inputs.inputSwitch(k)->isChecked())
            s.RawCode[k] = 0;
        const int fullScale = parseIntOr(Edit9->text(), 10);
        voltageEdit(k)->setVoltage(VoltageText(CodeToVolts(s.RawCode[k], s.OffsetStep[k], fullScale)));
    }

    // 3.-8. Redraw when due, traces, scroll, time ruler, clock label.
    chartTick(s,
              chartTickInput(s, Panel3->size(), Edit8->text(), Edit9->text(),
                             m_program.platform.clock->now()),
              Image1->chart());

    // 9. Emulation.
    if (Timer2->isActive()) {
        EmulationStep(s, EmulationIO{
                             [&inputs](int k) { return inputs.inputSwitch(k)->isChecked(); },
                             [this] { return Edit9->text(); },
                             [this](int k, const QString &text) { voltageEdit(k)->setVoltage(text); },
                         });
    }

    // 10. Readings in the user's units.
    TForm7 &readings = *m_program.forms.form7;
    readings.Button2Click();

    // 11. Indicator texts.
    for (int k = 1; k <= 5; ++k) {
        IndicatorWindow *indicator = m_program.forms.indicator(k);
        indicator->setReading(indicatorText(s.Reading[k], readings.unitEdit(k)->text()));
        indicator->showChannelColour(k, toQColor(s.ChannelColor[k]));
    }
}

void TForm1::Button3Click()
{
    MeasurementState &s = m_program.state;
    redrawChart(s, chartGridInput(s, Panel3->size(), Edit8->text(), Edit9->text()),
                Image1->chart());
}

void TForm1::Panel5MouseDown()
{
    Panel5->setLowered(true);
}

void TForm1::Panel5MouseUp()
{
    Panel5->setLowered(false);
}
