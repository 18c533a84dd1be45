/*
 * Assembles a whole Program on platform services and starts it inside a temporary working
 * directory. startProgram keeps a plain pointer to the services a test may touch and hands their
 * ownership to the Program. Those pointers die with it, so after restart() a test must take them
 * afresh from the members.
 */
#include "support/test_program.h"

#include "support/fake_tray_shell.h"

#include "app/main_window.h"
#include "engine/engine.h"
#include "help/window_help_system.h"
#include "platform/qt_serial_service.h"
#include "support/fake_serial_service.h"

#include <QDir>

TestProgram::TestProgram(Options options) : m_options(options), m_oldCwd(QDir::currentPath())
{
    // Comes before the start, so that files opened by relative name land in the temporary
    // directory.
    QDir::setCurrent(m_dir.path());
    startProgram();
}

void TestProgram::restart()
{
    // Without this the new program would be built and started while the old one still lived.
    m_program.reset();
    startProgram();
}

void TestProgram::startProgram()
{
    const Options &options = m_options;
    PlatformServices services;
    auto desk = std::make_unique<FixedDesktop>(options.desktop);
    desktop = desk.get();
    services.desktop = std::move(desk);
    auto clk = std::make_unique<ManualClock>(options.now);
    clock = clk.get();
    services.clock = std::move(clk);
    auto recorder = std::make_unique<RecordingTone>();
    tone = recorder.get();
    services.tone = std::move(recorder);
    auto report = std::make_unique<ErrorReportWindow>();
    errors = report.get();
    services.errors = std::move(report);
    if (options.realSerialPort) {
        services.serial = std::make_unique<QtSerialService>();
    } else {
        auto fake = std::make_unique<FakeSerialService>();
        fakePort = fake.get();
        services.serial = std::move(fake);
    }
    if (options.realTray) {
        services.tray = makeSystemTrayShell();
    } else {
        auto shell = std::make_unique<FakeTrayShell>();
        tray = shell.get();
        services.tray = std::move(shell);
    }
    // The program's own directory is one with nothing in it, so that help is
    // found only where a test puts it.
    auto helpSystem = std::make_unique<WindowHelpSystem>(m_dir.filePath(QStringLiteral("bin")));
    help = helpSystem.get();
    services.help = std::move(helpSystem);
    m_program = std::make_unique<Program>(std::move(services));
    m_program->start();
}

TestProgram::~TestProgram()
{
    // The program ends while the temporary directory is still current; the old one is restored
    // before m_dir is destroyed.
    m_program.reset();
    QDir::setCurrent(m_oldCwd);
}

LiveValues &TestProgram::live()
{
    return m_program->engine->live();
}
