// The ticks' steps across the windows.

#include "app/ticks.h"

#include "app/program.h"
#include "app/tform1.h"
#include "chart/chart_image.h"
#include "chart/chart_tick.h"
#include "device/emulation.h"
#include "indicators/indicator_window.h"
#include "platform/number_text.h"
#include "settings/tform3.h"
#include "settings/tform7.h"
#include "settings/voltage.h"
#include "supervision/supervision_tick.h"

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

void acquisitionTick(Program &program)
{
    TForm1 &main = *program.forms.form1;
    MeasurementState &s = program.state;

    // 1. Step and interval, read afresh at every tick.
    s.StepX = parseIntOr(main.Edit6->text(), 1);
    s.PollInterval = parseIntOr(main.Edit7->text(), 1000);
    if (s.PollInterval <= 0) // a negative interval ticks at 1 ms like 0
        s.PollInterval = 1;
    setTickInterval(main.Timer1, s.PollInterval);
    setTickInterval(main.Timer2, s.PollInterval);

    // 2. Voltage texts; a switched-off input reads 0.
    const TForm3 &inputs = *program.forms.form3;
    for (int k = 1; k <= 5; ++k) {
        if (!inputs.inputSwitch(k)->isChecked())
            s.RawCode[k] = 0;
        const int fullScale = parseIntOr(main.Edit9->text(), 10);
        main.voltageEdit(k)->setVoltage(
            VoltageText(CodeToVolts(s.RawCode[k], s.OffsetStep[k], fullScale)));
    }

    // 3.-8. Redraw when due, traces, scroll, time ruler, clock label.
    chartTick(s,
              chartTickInput(s, main.Panel3->size(), main.Edit8->text(), main.Edit9->text(),
                             program.platform.clock->now()),
              main.Image1->chart());

    // 9. Emulation.
    if (main.Timer2->isActive()) {
        EmulationStep(
            s, EmulationIO{
                   [&inputs](int k) { return inputs.inputSwitch(k)->isChecked(); },
                   [&main] { return main.Edit9->text(); },
                   [&main](int k, const QString &text) { main.voltageEdit(k)->setVoltage(text); },
               });
    }

    // 10. Readings in the user's units.
    TForm7 &readings = *program.forms.form7;
    readings.Button2Click();

    // 11. Indicator texts.
    for (int k = 1; k <= 5; ++k) {
        IndicatorWindow *indicator = program.forms.indicator(k);
        indicator->setReading(indicatorText(s.Reading[k], readings.unitEdit(k)->text()));
        indicator->showChannelColour(k, toQColor(s.ChannelColor[k]));
    }
}

void checkAlarms(Program &program)
{
    checkAlarms(*program.forms.form8, *program.forms.form1, *program.platform.tone);
}

void supervisionTick(Program &program, const std::function<void()> &logStep)
{
    supervisionTick(*program.forms.form10, logStep, *program.forms.form8, *program.forms.form1,
                    *program.platform.tone);
}
