#pragma once

#include <QObject>
#include <QString>
#include <functional>

class MainWindow;
class Program;
class QWidget;

// What the main window's menus, toolbar and tray menu run. The main window
// only shows the items; these reach the engine and the other windows.
class ProgramCommands final : public QObject
{
    Q_OBJECT
public:
    explicit ProgramCommands(Program &program);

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
    // The day's history window, opened at today's detail file.
    static constexpr quint32 HistoryHelpContext = 33;
    void showHistory();
    void exitProgram();

    void showPortWindow();
    void showInputsWindow();
    void showOutputsWindow();
    void showColoursWindow();
    void showOffsetsWindow();
    void showReadingsWindow();
    void showAlarmsWindow();
    void showAboutBox();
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
    Program &m_program;
    SavePicker m_pickSaveFile;
};
