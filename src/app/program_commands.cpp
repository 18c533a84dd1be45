#include "app/program_commands.h"

#include "app/command_table.h"
#include "app/exit_sequence.h"
#include "app/main_window.h"
#include "app/program.h"
#include "chart/colours_window.h"
#include "core/colors.h"
#include "daylog/detail_log.h"
#include "desktop/about_box.h"
#include "desktop/tray_icon.h"
#include "device/polling_link.h"
#include "device/port_window.h"
#include "engine/engine.h"
#include "history/history_window.h"
#include "pictures/chart_capture.h"
#include "pictures/chart_printout.h"
#include "pictures/picture_viewer.h"
#include "platform/error_report.h"
#include "platform/help_system.h"
#include "settings/inputs_window.h"
#include "settings/offsets_window.h"
#include "settings/readings_window.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"

#include <QAction>
#include <QFileDialog>
#include <QShortcut>

namespace {

// A secondary window opens without blocking the others, in front.
void showWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The history is drawn in the main chart's colours.
HistoryStyle historyStyleOf(const MeasurementState &state)
{
    HistoryStyle style;
    style.background = toQColor(state.BackColor);
    style.grid = toQColor(state.GridColor);
    for (int k = 1; k <= ChannelCount; ++k)
        style.channels[size_t(k - 1)] = toQColor(state.ChannelColor[k]);
    return style;
}

} // namespace

ProgramCommands::ProgramCommands(Program &program) : m_program(program)
{
    m_pickSaveFile = [](const QString &proposed, QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить график"), proposed,
                                            QStringLiteral("Bitmaps (*.bmp)"));
    };
}

void ProgramCommands::connectTo(MainWindow &main)
{
    ErrorReport &errors = *m_program.platform.errors;
    for (const Command &command : commandTable()) {
        QAction *action = main.commandAction(command);
        if (command.channel != 0) {
            const int k = command.channel;
            connect(action, &QAction::triggered, this,
                    guarded(errors, [this, k] { toggleIndicator(k); }));
        } else {
            const auto run = command.run;
            connect(action, &QAction::triggered, this,
                    guarded(errors, [this, run] { (this->*run)(); }));
        }
        action->setEnabled(true);
    }
    connect(main.helpShortcut, &QShortcut::activated, this,
            guarded(errors, [this] { showHelp(); }));
}

void ProgramCommands::startPolling()
{
    m_program.engine->link().startPolling();
}

void ProgramCommands::stopPolling()
{
    m_program.engine->link().stopPolling();
}

void ProgramCommands::toggleEmulation()
{
    m_program.engine->toggleEmulation();
}

void ProgramCommands::saveChartPicture()
{
    MainWindow &main = *m_program.windows.mainWindow;
    const QImage capture = main.captureChart();
    const QString proposed = chartPictureName(m_program.platform.clock->now());
    const QString path = m_pickSaveFile(proposed, &main);
    if (!path.isEmpty())
        writeBitmap(capture, path); // under exactly the chosen name
}

void ProgramCommands::viewPictureFile()
{
    PictureViewer &viewer = *m_program.windows.pictureViewer;
    viewer.show();
    viewer.openPicture();
}

void ProgramCommands::printChart()
{
    printChartPicture(m_program.windows.mainWindow->captureChart(),
                      *m_program.windows.pictureViewer, *m_program.platform.clock);
}

void ProgramCommands::showHistory()
{
    std::unique_ptr<HistoryWindow> &history = m_program.history;
    if (!history) {
        const Engine &engine = *m_program.engine;
        history = std::make_unique<HistoryWindow>(
            *m_program.platform.errors, [&engine] { return engine.detailLog().todaysPath(); });
        HelpSystem &help = *m_program.platform.help;
        history->setHelp(
            [&help] { help.showContext(QString::fromLatin1(HelpFileName), HistoryHelpContext); });
    }
    history->setStyle(historyStyleOf(m_program.state));
    if (!history->isVisible())
        history->openToday();
    showWindow(history.get());
}

void ProgramCommands::exitProgram()
{
    runExitSequence(m_program.engine->link(), m_program.settingsSections, m_program.tray.get(),
                    *m_program.windows.mainWindow);
}

void ProgramCommands::showPortWindow()
{
    showWindow(m_program.windows.portWindow);
}

void ProgramCommands::showInputsWindow()
{
    showWindow(m_program.windows.inputsWindow);
}

void ProgramCommands::showOutputsWindow()
{
    showWindow(m_program.windows.outputsWindow);
}

void ProgramCommands::showColoursWindow()
{
    showWindow(m_program.windows.coloursWindow);
}

void ProgramCommands::showOffsetsWindow()
{
    showWindow(m_program.windows.offsetsWindow);
}

void ProgramCommands::showReadingsWindow()
{
    showWindow(m_program.windows.readingsWindow);
}

void ProgramCommands::showAlarmsWindow()
{
    showWindow(m_program.windows.alarmsWindow);
}

void ProgramCommands::showAboutBox()
{
    showWindow(m_program.windows.aboutBox);
}

void ProgramCommands::showHelp()
{
    m_program.platform.help->showContext(QString::fromLatin1(HelpFileName), HelpContext);
}

void ProgramCommands::foldToTray()
{
    if (m_program.tray)
        m_program.tray->foldToTray();
    else
        m_program.windows.mainWindow->showMinimized();
}

void ProgramCommands::restoreFromTray()
{
    if (m_program.tray)
        m_program.tray->restoreFromTray();
}

void ProgramCommands::toggleIndicator(int k)
{
    m_program.indicator(k)->toggle();
}
