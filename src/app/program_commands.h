#pragma once

#include "app/command_context.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class HistoryWindow;
class MainWindow;
class QWidget;

// What the main window's menus, toolbar and tray menu run. The main window
// only shows the items; these reach the engine and the other windows through
// the context, never the program itself.
class ProgramCommands final : public QObject
{
    Q_OBJECT
public:
    explicit ProgramCommands(const CommandContext &context);
    ~ProgramCommands() override;

    // Connects every item of the command table and the F1 key to its
    // command, guarded: an error ends the command and goes to the report.
    void connectTo(MainWindow &main);

    void startPolling();
    void stopPolling();
    void toggleEmulation();
    // The chart's pictures: save as a bitmap, view a picture file, print.
    void saveChartPicture();
    void viewPictureFile();
    void printChart();
    // The day's history window, opened at today's detail file; made when
    // first asked for, since it is no part of start-up.
    static constexpr quint32 HistoryHelpContext = 33;
    void showHistory();
    HistoryWindow *history() const { return m_history.get(); }
    void exitProgram();

    // A secondary window, one of ProgramWindows: shown without blocking the
    // others, in front. The command table's rows name the window.
    template <auto window> void show() { showInFront(m_context.windows.*window); }
    // The help file at the main window's help context.
    static constexpr const char *HelpFileName = "Ortavix.hlp";
    static constexpr quint32 HelpContext = 1;
    void showHelp();

    // Folds the main window into the notification area, and back.
    void foldToTray();
    void restoreFromTray();
    // Channel k's (1..5) indicator window: shown if out of sight, else hidden.
    void toggleIndicator(int k);

    // The save dialog: the chosen path, or empty when cancelled. Tests put a
    // scripted one in its place.
    using SavePicker = std::function<QString(const QString &proposed, QWidget *parent)>;
    void setSavePicker(SavePicker picker) { m_pickSaveFile = std::move(picker); }

private:
    static void showInFront(QWidget *window);

    CommandContext m_context;
    SavePicker m_pickSaveFile;
    std::unique_ptr<HistoryWindow> m_history;
};
