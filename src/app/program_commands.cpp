/*
 * Carries out what the user picks from the menus, toolbar and tray. connectTo walks the command
 * table once and ties each item either to an indicator toggle or to a member function of this
 * class. The commands then act through the context on the engine, the windows and the platform
 * services. Only the history window is owned here; it is made on first use and kept for later
 * calls.
 */
#include "app/program_commands.h"

#include "app/command_table.h"
#include "app/exit_sequence.h"
#include "app/main_window.h"
#include "core/colors.h"
#include "core/shared_settings.h"
#include "daylog/detail_log.h"
#include "desktop/tray_icon.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "history/history_window.h"
#include "pictures/chart_capture.h"
#include "pictures/chart_printout.h"
#include "pictures/picture_viewer.h"
#include "platform/error_report.h"
#include "platform/help_system.h"
#include "platform/platform_services.h"

#include <QAction>
#include <QFileDialog>
#include <QShortcut>

namespace {

// The history is drawn in the main chart's colours.
HistoryStyle historyStyleOf(const SharedSettings &state)
{
    HistoryStyle style;
    style.background = toQColor(state.BackColor);
    style.grid = toQColor(state.GridColor);
    // Channel colours are read from index 1 in the shared state but stored from index 0 in the
    // style: channel 1 fills slot 0.
    for (int k = 1; k <= ChannelCount; ++k)
        style.channels[size_t(k - 1)] = toQColor(state.ChannelColor[k]);
    return style;
}

} // namespace

void ProgramCommands::showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

ProgramCommands::ProgramCommands(const CommandContext &context) : m_context(context)
{
    // The default picker is the system's file dialog, which returns an empty string when
    // cancelled. setSavePicker can replace it.
    m_pickSaveFile = [](const QString &proposed, QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить график"), proposed,
                                            QStringLiteral("Bitmaps (*.bmp)"));
    };
}

ProgramCommands::~ProgramCommands() = default;

void ProgramCommands::connectTo(MainWindow &main)
{
    ErrorReport &errors = *m_context.platform.errors;
    for (const Command &command : commandTable()) {
        QAction *action = main.commandAction(command);
        // A nonzero channel marks an indicator row, and its run pointer is not used. In the other
        // rows channel is 0 and run names the member function to call.
        if (command.channel != 0) {
            const int k = command.channel;
            connect(action, &QAction::triggered, this,
                    guarded(errors, [this, k] { toggleIndicator(k); }));
        } else {
            const auto run = command.run;
            connect(action, &QAction::triggered, this,
                    guarded(errors, [this, run] { (this->*run)(); }));
        }
        // Enabled only after its connection exists, so an item made usable here already has a
        // command behind it.
        action->setEnabled(true);
    }
    connect(main.helpShortcut, &QShortcut::activated, this,
            guarded(errors, [this] { showHelp(); }));
}

void ProgramCommands::startPolling()
{
    m_context.engine.link().startPolling();
}

void ProgramCommands::stopPolling()
{
    m_context.engine.link().stopPolling();
}

void ProgramCommands::toggleEmulation()
{
    m_context.engine.toggleEmulation();
}

void ProgramCommands::saveChartPicture()
{
    MainWindow &main = *m_context.windows.mainWindow;
    // The chart is captured before the dialog opens, so the saved picture shows the moment of the
    // command however long the user takes to choose a name.
    const QImage capture = main.captureChart();
    const QString proposed = chartPictureName(m_context.platform.clock->now());
    const QString path = m_pickSaveFile(proposed, &main);
    if (!path.isEmpty())
        writeBitmap(capture, path); // under exactly the chosen name
}

void ProgramCommands::viewPictureFile()
{
    PictureViewer &viewer = *m_context.windows.pictureViewer;
    viewer.show();
    viewer.openPicture();
}

void ProgramCommands::printChart()
{
    printChartPicture(m_context.windows.mainWindow->captureChart(),
                      *m_context.windows.pictureViewer, *m_context.platform.clock);
}

void ProgramCommands::showHistory()
{
    std::unique_ptr<HistoryWindow> &history = m_history;
    if (!history) {
        const Engine &engine = m_context.engine;
        // The path is supplied as a function, so it can be asked for again on a later day. The
        // function holds a reference to the engine, so this window must be destroyed before the
        // engine; Program's destructor resets the commands first.
        history = std::make_unique<HistoryWindow>(
            *m_context.platform.errors, [&engine] { return engine.detailLog().todaysPath(); });
        HelpSystem &help = *m_context.platform.help;
        history->setHelp(
            [&help] { help.showContext(QString::fromLatin1(HelpFileName), HistoryHelpContext); });
    }
    // Set at every call, not just at creation, so colours changed since the last showing take
    // effect.
    history->setStyle(historyStyleOf(m_context.settings));
    // A window already in view is only brought to the front and keeps what it shows; a hidden one
    // is opened at today's file again.
    if (!history->isVisible())
        history->openToday();
    showInFront(history.get());
}

void ProgramCommands::exitProgram()
{
    runExitSequence(m_context.engine.link(), m_context.engine.detailLog(),
                    m_context.settingsSections, m_context.tray, *m_context.windows.mainWindow);
}

void ProgramCommands::showHelp()
{
    m_context.platform.help->showContext(QString::fromLatin1(HelpFileName), HelpContext);
}

void ProgramCommands::foldToTray()
{
    // Without a notification area there is no icon to fold into, so the window is minimised
    // instead.
    if (m_context.tray)
        m_context.tray->foldToTray();
    else
        m_context.windows.mainWindow->showMinimized();
}

void ProgramCommands::restoreFromTray()
{
    if (m_context.tray)
        m_context.tray->restoreFromTray();
}

void ProgramCommands::toggleIndicator(int k)
{
    // Channel 1 is slot 0; at() throws for a number outside the array.
    m_context.indicators.at(std::size_t(k - 1))->toggle();
}
