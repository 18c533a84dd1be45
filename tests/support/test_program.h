#pragma once

#include "app/program.h"
#include "app/program_commands.h"
#include "engine/engine.h"
#include "support/fixed_desktop.h"
#include "support/manual_clock.h"
#include "support/recording_tone.h"
#include "widgets/error_report_window.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class FakeSerialService;
class FakeTrayShell;
class MainWindow;
class PortWindow;
class InputsWindow;
class OffsetsWindow;
class ReadingsWindow;
class WindowHelpSystem;

// The whole program as it starts, inside a temporary working directory, with
// a desktop of a chosen size, a hand-set clock, recorded tones and, unless a
// test asks for the real port, a fake one.
class TestProgram
{
public:
    struct Options {
        QSize desktop{1280, 1024};
        QDateTime now{QDate(2026, 12, 15), QTime(12, 34, 56)};
        bool realSerialPort = false;
        bool realTray = false; // the desktop's notification area
    };
    TestProgram() : TestProgram(Options{}) {}
    explicit TestProgram(QSize desktop) : TestProgram(Options{desktop}) {}
    explicit TestProgram(Options options);
    ~TestProgram();

    Program &program() { return *m_program; }
    SharedSettings &state() { return m_program->state; }
    Engine &engine() { return *m_program->engine; }
    LiveValues &live();
    ProgramCommands &commands() { return *m_program->commands; }
    MainWindow &mainWindow() { return *m_program->windows.mainWindow; }
    PortWindow &portWindow() { return *m_program->windows.portWindow; }
    InputsWindow &inputsWindow() { return *m_program->windows.inputsWindow; }
    OffsetsWindow &offsetsWindow() { return *m_program->windows.offsetsWindow; }
    ReadingsWindow &readingsWindow() { return *m_program->windows.readingsWindow; }
    SerialService &serial() { return *m_program->platform.serial; }
    QString dir() const { return m_dir.path(); }
    // Ends the program and starts it again in the same working directory, as
    // the next run after an exit would; every fake is new.
    void restart();

    FixedDesktop *desktop = nullptr;
    ManualClock *clock = nullptr;
    RecordingTone *tone = nullptr;
    ErrorReportWindow *errors = nullptr;
    FakeSerialService *fakePort = nullptr; // null with the real port
    FakeTrayShell *tray = nullptr;         // null with the real notification area
    WindowHelpSystem *help = nullptr;

private:
    void startProgram();

    Options m_options;
    QTemporaryDir m_dir;
    QString m_oldCwd;
    std::unique_ptr<Program> m_program;
};
