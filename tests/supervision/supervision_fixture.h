#pragma once

#include "app/program.h"
#include "app/tform1.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"
#include "support/test_program.h"

#include <QTimer>

inline TForm8 &form8(TestProgram &t)
{
    return *t.program().forms.form8;
}

inline TForm10 &form10(TestProgram &t)
{
    return *t.program().forms.form10;
}

// These tests run each supervision tick themselves, so the timer must not add
// ticks of its own while a test waits.
inline void ticksByHand(TestProgram &t)
{
    t.form1().Timer3->stop();
}
