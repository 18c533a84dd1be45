#pragma once

#include "core/main_window_view.h"
#include "settings/settings_section.h"
#include "widgets/colour_views.h"
#include "widgets/voltage_box.h"

#include <QImage>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class BevelPanel;
class TrayIcon;
class DetailLog;
class DetailLogControls;
class ChartImage;
class PollingLink;
class Program;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

// The main window: toolbar, menus, readout column, chart panel, status bar
// and the three timers that drive the program.
class TForm1 final : public QMainWindow,
                     public ColourView,
                     public SettingsSection,
                     public MainWindowView
{
    Q_OBJECT
public:
    explicit TForm1(Program &program);
    ~TForm1() override;

    // Size the window was designed at; also its minimum.
    static constexpr int DesignWidth = 833;
    static constexpr int DesignHeight = 387;

    // Toolbar
    QFrame *Panel1;
    QToolButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn22, *BitBtn8, *BitBtn9, *BitBtn10,
        *BitBtn11, *BitBtn12, *BitBtn13, *BitBtn20, *BitBtn21, *BitBtn19, *BitBtn7, *BitBtn6,
        *BitBtn5;

    // Main menu items, named for their commands
    QMenu *MenuMeasure, *MenuSetup, *MenuIndicators, *MenuHelp;
    QAction *N2, *N3, *N5, *N8, *N9, *N11;
    QAction *COM1, *N13, *N37, *N23, *N6, *N35, *N36;
    QAction *N22, *N7, *N15, *N21, *N31, *N41, *N51;
    QAction *N17, *N18;

    // Pop-up menu of the notification-area icon
    QMenu *PopupMenu1;
    QAction *PopupExit, *PopupStop, *PopupStart, *PopupRestore;
    QAction *N19, *N20, *N24, *N25, *N26; // channel items 1..5

    // Readout column
    QFrame *Panel2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QToolButton *BitBtn14, *BitBtn15, *BitBtn16, *BitBtn17, *BitBtn18;
    VoltageBox *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QLineEdit *Edit6, *Edit7, *Edit8, *Edit9;
    BevelPanel *Panel4, *Panel5;

    // Chart panel
    QFrame *Panel3;
    ChartImage *Image1;
    QLabel *Label6;
    QPushButton *Button1, *Button2, *Button3, *Button4;

    // Status bar: nine panels
    std::array<QLabel *, 9> StatusPanel{};

    QTimer *Timer1, *Timer2, *Timer3;

    // Channel k's voltage box, extreme-value label and indicator button (k = 1..5).
    VoltageBox *voltageEdit(int k) const;
    QLabel *extremeLabel(int k) const;

    // What the other windows read of this one and show on it.
    QString voltageText(int k) const override;
    QString fullScaleText() const override;
    void showExtreme(int k, const QString &text, WinColor background) override;
    void showOutputState(int n, const QString &text) override;
    QRect outerGeometry() const override { return frameGeometry(); }
    QRect clientGeometry() const override { return geometry(); }

    // What the detail log reads here and the recording switch it changes.
    DetailLogControls &logControls() const { return *m_logControls; }
    // The engine the program made for this window's timers and controls:
    // the commands and ticks drive it from now on. Closes the recording run
    // left open in today's file.
    void attachEngine(PollingLink &link, DetailLog &log);
    PollingLink &link() const { return *m_link; }
    DetailLog &detailLog() const { return *m_log; }

    // Handlers
    void ApplicationEvents1Hint();
    void N2Click();
    void N3Click();
    void N23Click();
    void Panel4Click();
    void Button4Click();
    // The acquisition tick, the chart redraw and the redraw panel's press look
    // (tform1_chart.cpp).
    void Button2Click();
    void Button3Click();
    void Panel5MouseDown();
    void Panel5MouseUp();
    void N11Click();
    // Folds the window into the notification area, and back.
    void N7Click();
    void razvern();
    TrayIcon *tray() const { return m_tray.get(); }
    void COM1Click();
    // The chart's pictures: save as a bitmap, view a picture file, print.
    void N5Click();
    void N8Click();
    void N9Click();
    // The chart panel's pixels as a picture the size the main window gives.
    QImage captureChart() const;
    // The save dialog: the chosen path, or empty when cancelled. Tests put a
    // scripted one in its place.
    using SavePicker = std::function<QString(const QString &proposed, QWidget *parent)>;
    void setSavePicker(SavePicker picker) { m_pickSaveFile = std::move(picker); }
    void N36Click();
    void N37Click();
    void N22Click();
    // Indicator toggles of channels 1..5.
    void N15Click();
    void N21Click();
    void N31Click();
    void N41Click();
    void N51Click();

    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;
    void N13Click();
    void N6Click();
    void N35Click();
    void N18Click(); // the about box
    // The help file at the main window's help context; F1 anywhere in the
    // window opens the same topic.
    static constexpr const char *HelpFileName = "Ortavix.hlp";
    static constexpr quint32 HelpContext = 1;
    void N17Click();

    // The main window's fields of the settings file (tform1_settings.cpp).
    void gatherSettings(SettingsRecord &record) const override;

signals:
    // The main window has closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildToolbar();
    void buildMenus();
    void buildReadoutColumn();
    void buildChartPanel();
    void buildStatusBar();
    void buildTimers();
    void placeRightAnchoredButtons();
    void zagr();

    void connectCommand(QAction *action, void (TForm1::*handler)());

    Program &m_program;
    PollingLink *m_link = nullptr;
    std::unique_ptr<DetailLogControls> m_logControls;
    DetailLog *m_log = nullptr;
    struct RightAnchor {
        QToolButton *button;
        int designX;
    };
    std::array<RightAnchor, 3> m_rightAnchored{};
    SavePicker m_pickSaveFile;
    std::unique_ptr<TrayIcon> m_tray;
};
