#pragma once

#include "core/acquisition_controls.h"
#include "core/main_window_view.h"
#include "settings/settings_section.h"
#include "widgets/colour_views.h"
#include "widgets/voltage_box.h"

#include <QImage>
#include <QMainWindow>
#include <array>

class BevelPanel;
class ChartImage;
class LiveValues;
struct Command;
struct SharedSettings;
struct PlatformServices;
class QAction;
class QDate;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;
class QToolButton;

// The main window: toolbar, menus, readout column, chart panel and status
// bar, built from the command table. It shows what the engine computes and
// hands its commands on (ProgramCommands connects them); it runs nothing
// itself.
class MainWindow final : public QMainWindow,
                         public ColourView,
                         public SettingsSection,
                         public MainWindowView,
                         public AcquisitionControls
{
    Q_OBJECT
public:
    // Reads the settings file into its boxes and the shared state, and shows
    // the colours.
    // record: the settings file as the program read it at start (none: no file).
    MainWindow(SharedSettings &state, PlatformServices &platform,
               const std::optional<SettingsRecord> &record);
    ~MainWindow() override;

    // Size the window was designed at; also its minimum.
    static constexpr int DesignWidth = 833;
    static constexpr int DesignHeight = 387;

    // Toolbar
    QFrame *toolbarPanel;
    QToolButton *startButton, *stopButton, *portSetupButton, *inputsButton, *outputsButton,
        *coloursButton, *emulationButton, *viewPictureButton, *saveChartButton, *printChartButton,
        *offsetsButton, *readingsButton, *alarmsButton, *foldToTrayButton, *helpButton,
        *aboutButton, *exitButton;

    // Main menu items, named for their commands
    QMenu *measureMenu, *setupMenu, *indicatorsMenu, *helpMenu;
    QAction *startAction, *stopAction, *saveChartAction, *viewPictureAction, *printChartAction,
        *historyAction, *exitAction;
    QAction *portSetupAction, *inputsAction, *outputsAction, *emulationAction, *offsetsAction,
        *readingsAction, *alarmsAction;
    QAction *coloursAction, *foldToTrayAction;
    std::array<QAction *, 5> indicatorActions{}; // channels 1..5
    QAction *helpAction, *aboutAction;
    QShortcut *helpShortcut; // F1

    // Pop-up menu of the notification-area icon
    QMenu *trayMenu;
    QAction *trayExitAction, *trayStopAction, *trayStartAction, *restoreFromTrayAction;
    std::array<QAction *, 5> trayIndicatorActions{}; // channels 1..5

    // Readout column: per channel an extreme-value label, an indicator button
    // and a voltage box; then the boxes the ticks read and two switches.
    QFrame *readoutPanel;
    std::array<QLabel *, 5> extremeLabels{};
    std::array<QToolButton *, 5> indicatorButtons{};
    std::array<VoltageBox *, 5> voltageEdits{};
    QLineEdit *stepPixelsEdit, *pollIntervalEdit, *gridLinesEdit, *fullScaleEdit;
    BevelPanel *recordingSwitch, *redrawPanel;

    // Chart panel; its hidden buttons run the ticks by hand.
    QFrame *chartPanel;
    ChartImage *chartImage;
    QLabel *timeRulerLabel;
    QPushButton *startAdcButton, *acquisitionButton, *redrawButton, *supervisionButton;

    // Status bar: nine panels
    std::array<QLabel *, 9> statusPanels{};

    // Channel k's (1..5) voltage box and extreme-value label.
    VoltageBox *voltageEdit(int k) const { return voltageEdits.at(std::size_t(k - 1)); }
    QLabel *extremeLabel(int k) const { return extremeLabels.at(std::size_t(k - 1)); }
    // The item of one command of the command table.
    QAction *commandAction(const Command &command);

    // The voltage boxes show the engine's live voltage texts at each tick,
    // and a text typed into one is the channel's voltage.
    void showLiveValues(LiveValues &live);

    // What the other windows and the engine read of this one and show on it.
    void showExtreme(int k, Extreme extreme) override;
    void showOutputState(int n, bool on) override;
    QRect outerGeometry() const override { return frameGeometry(); }
    QRect clientGeometry() const override { return geometry(); }
    const ReadoutNumbers &readout() const override { return m_readout; }
    QSize chartPanelSize() const override;
    bool recordingOn() const override;
    void setRecordingOn(bool on) override;

    // The status bar: the hint, the link status and the date.
    void showStatus(const QString &hint, const QString &linkStatus, const QDate &today);
    // The chart panel's pixels as a picture the size the main window gives.
    QImage captureChart() const;

    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

    // The main window's fields of the settings file (main_window_settings.cpp).
    void gatherSettings(SettingsRecord &record) const override;

signals:
    // The main window has closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildReadoutColumn();
    void buildChartPanel();
    void buildStatusBar();
    void placeRightAnchoredButtons();
    // Where the window keeps a command's item.
    QAction *&commandItem(const Command &command);
    void initialise(const std::optional<SettingsRecord> &record);
    void loadSettings(const std::optional<SettingsRecord> &record);

    SharedSettings &m_state;
    PlatformServices &m_platform;
    ReadoutNumbers m_readout; // the readout column's boxes, as typed
    struct RightAnchor {
        QToolButton *button;
        int designX;
    };
    std::array<RightAnchor, 3> m_rightAnchored{};
};
