#pragma once

#include "app/program.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/error_report_window.h"
#include "support/recording_tone.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TForm1;

// The whole program as it starts, inside a temporary working directory, with
// a desktop of a chosen size, a hand-set clock and recorded tones.
class TestProgram
{
public:
    explicit TestProgram(QSize desktopSize = QSize(1280, 1024),
                         QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(12, 34, 56)));
    ~TestProgram();

    Program &program() { return *m_program; }
    MeasurementState &state() { return m_program->state; }
    TForm1 &form1() { return *m_program->forms.form1; }
    QString dir() const { return m_dir.path(); }

    FixedDesktop *desktop = nullptr;
    ManualClock *clock = nullptr;
    RecordingTone *tone = nullptr;
    ErrorReportWindow *errors = nullptr;

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    std::unique_ptr<Program> m_program;
};
