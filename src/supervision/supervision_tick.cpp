#include "supervision/supervision_tick.h"

#include "app/program.h"
#include "app/tform1.h"
#include "supervision/alarm_check.h"
#include "widgets/coloured_label.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"

#include <QLabel>
#include <QLineEdit>

void checkAlarms(Program &program)
{
    TForm1 &main = *program.forms.form1;
    const TForm8 &alarms = *program.forms.form8;
    Tone &tone = *program.platform.tone;
    for (int k = 1; k <= 5; ++k) {
        const Extreme e = checkAlarm(alarms.alarm(k, main.voltageText(k)), tone);
        showOnBackground(main.extremeLabel(k), extremeText(e), extremeBackground(e));
    }
}

void supervisionTick(Program &program, const std::function<void()> &logStep)
{
    program.forms.form10->proverka();
    logStep();
    checkAlarms(program);
}
