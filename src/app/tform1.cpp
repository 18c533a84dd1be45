/*
 * Builds the main window in code and routes its commands, clicks and timer ticks to the engine,
 * the detail log and the other windows. The constructor makes the widgets and actions, then
 * connects them, and ends with FormCreate, which resets the measurement state, calls zagr and
 * starts Timer3. attachEngine has to follow before a command or tick reaches for m_link or m_log,
 * as both are null until then. A main menu item, its toolbar button and its pop-up twin end in the
 * same handler, and an error in a command goes to the shared error report. Timer1 and Timer2 share
 * one tick handler, and their active flags tell whether a run is on.
 */
#include "app/tform1.h"

#include "app/program.h"
#include "app/ticks.h"
#include "chart/chart_image.h"
#include "chart/tform5.h"
#include "core/channel_caption.h"
#include "core/date_words.h"
#include "desktop/program_icon.h"
#include "desktop/tform9.h"
#include "desktop/tray_icon.h"
#include "device/polling_link.h"
#include "device/tform2.h"
#include "indicators/indicator_window.h"
#include "platform/colors.h"
#include "recording/chart_capture.h"
#include "recording/detail_log.h"
#include "recording/detail_log_controls.h"
#include "recording/picture_print.h"
#include "recording/tform4.h"
#include "settings/tform3.h"
#include "settings/tform6.h"
#include "settings/tform7.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"
#include "widgets/bevel_panel.h"
#include "widgets/coloured_label.h"
#include "widgets/command_icons.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Toolbar buttons are 41 high and start at y = 8, which leaves the same margin below: 8 + 41 + 8 =
// 57.
constexpr int ToolbarHeight = 57;
// The edits end at 105 + 32 = 137, so 145 leaves 8 pixels at the right.
constexpr int ReadoutWidth = 145;

// Returns the pointer with its own type, so a widget can be created, named and stored in a single
// expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The parent owns the button and no layout manages it, so it stays at the given place until code
// moves it.
QToolButton *pictureButton(QWidget *parent, const char *name, CommandIcon icon, const QString &hint,
                           QRect place, int channel = 0)
{
    auto *b = named(new QToolButton(parent), name);
    b->setIcon(commandIcon(icon, channel));
    // Two sizes occur: the 41-pixel toolbar buttons get 32-pixel glyphs, the 22-pixel indicator
    // buttons get 16.
    const int glyph = place.height() >= 41 ? 32 : 16;
    b->setIconSize(QSize(glyph, glyph));
    b->setAutoRaise(false);
    b->setGeometry(place);
    setHint(b, hint);
    return b;
}

// A toolbar button runs the same command as its menu item and is available
// exactly when the item is.
void bindButton(QToolButton *button, QAction *action)
{
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    // The changed signal reports later switches only, so the present state is copied first.
    // Buttons are bound while the items are still disabled; when connectCommand enables an item,
    // the lambda below passes that on.
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
}

// The menu owns the new action. connectCommand enables it at the moment it gets a handler.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption, CommandIcon icon,
                  int channel = 0)
{
    auto *a = menu->addAction(commandIcon(icon, channel), caption);
    a->setObjectName(QLatin1String(name));
    // Commands whose windows are not part of the program yet stay unavailable.
    a->setEnabled(false);
    return a;
}

// The channel rows ask for a VoltageBox, the setting rows take the plain QLineEdit default.
// Position and size are the same for both, so only y varies from row to row.
template <class Edit = QLineEdit>
Edit *readoutEdit(QWidget *parent, const char *name, int y, const QString &hint,
                  const QString &text, bool bold)
{
    auto *e = named(new Edit(text, parent), name);
    e->setGeometry(105, y, 32, 21);
    QFont f = e->font();
    f.setBold(bold);
    e->setFont(f);
    e->setTextMargins(0, 0, 0, 0);
    setHint(e, hint);
    return e;
}

// The 3-pixel drop sets the text against the middle of an edit with the same y: the row at 128 has
// its caption at 131. The parent owns the label, so callers may drop the result.
QLabel *caption(QWidget *parent, const QString &text, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(10, y + 3);
    l->adjustSize();
    return l;
}

// What the detail log reads from this window.
class MainWindowLogControls final : public DetailLogControls
{
public:
    // Holds a plain reference, which stays valid because the form owns this object through
    // m_logControls.
    explicit MainWindowLogControls(TForm1 &form) : m_form(form) {}
    QString voltageText(int channel) const override { return m_form.voltageText(channel); }
    QString fullScaleText() const override { return m_form.Edit9->text(); }
    // The lowered look of the panel is the switch itself. No separate flag is kept here, so the
    // display and the value read cannot drift apart.
    bool recordingOn() const override { return m_form.Panel4->isLowered(); }
    void setRecordingOn(bool on) override { m_form.Panel4->setLowered(on); }
    // Either timer counts, so emulation on Timer2 is a run just as measuring on Timer1 is.
    bool running() const override { return m_form.Timer1->isActive() || m_form.Timer2->isActive(); }

private:
    TForm1 &m_form;
};

// A secondary window opens without blocking the others, in front.
void showWindow(QWidget *window)
{
    // For a window that is already open show() changes nothing; the two calls after it bring the
    // window forward and ask for the focus.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// Only a reference to the program is kept, so the program must outlive the window. Handlers look
// up services and other forms through it when they run.
TForm1::TForm1(Program &program) : QMainWindow(nullptr), m_program(program)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ortavix универсальный многоканальный АЦП"));
    setWindowIcon(programIcon());
    setFont(sansFont(8));
    setMinimumSize(DesignWidth, DesignHeight);
    resize(DesignWidth, DesignHeight);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel1 = named(new QFrame(central), "Panel1");
    Panel1->setFixedHeight(ToolbarHeight);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    column->addWidget(Panel1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Panel3 = named(new QFrame(central), "Panel3");
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    Panel2 = named(new QFrame(central), "Panel2");
    Panel2->setFixedWidth(ReadoutWidth);
    // Stretch 1 gives the chart panel all the width beyond the fixed readout column.
    body->addWidget(Panel3, 1);
    body->addWidget(Panel2);
    column->addLayout(body, 1);
    setCentralWidget(central);

    // The menus come first, because the toolbar and the readout column bind their buttons to
    // actions made here. All the builders must run before the connections below, which use the
    // pointers they fill.
    buildMenus();
    buildToolbar();
    buildReadoutColumn();
    buildChartPanel();
    buildStatusBar();
    buildTimers();

    for (QAction *a : {N2, PopupStart})
        connectCommand(a, &TForm1::N2Click);
    for (QAction *a : {N3, PopupStop})
        connectCommand(a, &TForm1::N3Click);
    for (QAction *a : {N11, PopupExit})
        connectCommand(a, &TForm1::N11Click);
    connectCommand(COM1, &TForm1::COM1Click);
    connectCommand(N5, &TForm1::N5Click);
    connectCommand(N7, &TForm1::N7Click);
    connectCommand(PopupRestore, &TForm1::razvern);
    // Without a tray service m_tray stays null, and the handlers that use it test for that.
    if (TrayShell *shell = m_program.platform.tray.get())
        m_tray =
            std::make_unique<TrayIcon>(*shell, *this, *PopupMenu1, windowIcon(), windowTitle());
    connectCommand(N8, &TForm1::N8Click);
    connectCommand(N9, &TForm1::N9Click);
    m_pickSaveFile = [](const QString &proposed, QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить график"), proposed,
                                            QStringLiteral("Bitmaps (*.bmp)"));
    };
    connectCommand(N23, &TForm1::N23Click);
    // Clicks and timeouts do not pass through connectCommand, so they are guarded one by one with
    // the same report.
    ErrorReport &errors = *m_program.platform.errors;
    connect(Panel4, &BevelPanel::clicked, this, guarded(errors, [this] { Panel4Click(); }));
    connect(Timer3, &QTimer::timeout, this, guarded(errors, [this] { Button4Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded(errors, [this] { Button4Click(); }));
    // Both timers drive the same acquisition tick, and the hidden Button2 runs it once by hand.
    for (QTimer *tick : {Timer1, Timer2})
        connect(tick, &QTimer::timeout, this, guarded(errors, [this] { Button2Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(errors, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(errors, [this] { Button3Click(); }));
    connect(Panel5, &BevelPanel::clicked, this, guarded(errors, [this] { Button3Click(); }));
    // Press and release have handlers apart from the redraw, which waits for the completed click
    // connected above.
    connect(Panel5, &BevelPanel::pressed, this, [this] { Panel5MouseDown(); });
    connect(Panel5, &BevelPanel::released, this, [this] { Panel5MouseUp(); });
    m_logControls = std::make_unique<MainWindowLogControls>(*this);
    connectCommand(N36, &TForm1::N36Click);
    connectCommand(N37, &TForm1::N37Click);
    connectCommand(N22, &TForm1::N22Click);
    // Each pair joins a main menu item with its pop-up twin for one channel. The numbers do not
    // run in step: channel 2 is N21 with N20, channel 3 is N31 with N24.
    for (QAction *a : {N15, N19})
        connectCommand(a, &TForm1::N15Click);
    for (QAction *a : {N21, N20})
        connectCommand(a, &TForm1::N21Click);
    for (QAction *a : {N31, N24})
        connectCommand(a, &TForm1::N31Click);
    for (QAction *a : {N41, N25})
        connectCommand(a, &TForm1::N41Click);
    for (QAction *a : {N51, N26})
        connectCommand(a, &TForm1::N51Click);
    connectCommand(N13, &TForm1::N13Click);
    connectCommand(N6, &TForm1::N6Click);
    connectCommand(N35, &TForm1::N35Click);
    connectCommand(N17, &TForm1::N17Click);
    connectCommand(N18, &TForm1::N18Click);
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this,
            guarded(*m_program.platform.errors, [this] { N17Click(); }));

    // The toolbar buttons are placed by hand, so eventFilter must see this panel's resizes to keep
    // the right-hand three at the edge.
    Panel1->installEventFilter(this);
    connect(m_program.events(), &ApplicationEvents::hintChanged, this,
            [this] { ApplicationEvents1Hint(); });

    // Comes last because it shows colours on the finished widgets and starts Timer3, whose timeout
    // is connected above.
    FormCreate();
}

// Defined here, where TrayIcon and DetailLogControls are complete types. The header only declares
// them, and unique_ptr cannot delete an incomplete type.
TForm1::~TForm1() = default;

void TForm1::buildMenus()
{
    MenuMeasure = menuBar()->addMenu(QStringLiteral("Измерения"));
    N2 = menuItem(MenuMeasure, "N2", QStringLiteral("Старт"), CommandIcon::Start);
    N3 = menuItem(MenuMeasure, "N3", QStringLiteral("Стоп"), CommandIcon::Stop);
    MenuMeasure->addSeparator();
    N5 = menuItem(MenuMeasure, "N5", QStringLiteral("Сохранить"), CommandIcon::SaveChart);
    N8 = menuItem(MenuMeasure, "N8", QStringLiteral("Просмотр"), CommandIcon::ViewFile);
    N9 = menuItem(MenuMeasure, "N9", QStringLiteral("Печать"), CommandIcon::Print);
    MenuMeasure->addSeparator();
    N11 = menuItem(MenuMeasure, "N11", QStringLiteral("Выход"), CommandIcon::Exit);

    MenuSetup = menuBar()->addMenu(QStringLiteral("Настройка"));
    COM1 = menuItem(MenuSetup, "COM1", QStringLiteral("COM-порт"), CommandIcon::PortSetup);
    N13 = menuItem(MenuSetup, "N13", QStringLiteral("Входы"), CommandIcon::Inputs);
    N37 = menuItem(MenuSetup, "N37", QStringLiteral("Выходы"), CommandIcon::Outputs);
    N23 = menuItem(MenuSetup, "N23", QStringLiteral("Эмуляция"), CommandIcon::Emulation);
    N6 = menuItem(MenuSetup, "N6", QStringLiteral("Смещения"), CommandIcon::Offsets);
    N35 = menuItem(MenuSetup, "N35", QStringLiteral("Показания"), CommandIcon::Readings);
    N36 = menuItem(MenuSetup, "N36", QStringLiteral("Сигнализация"), CommandIcon::Alarm);

    MenuIndicators = menuBar()->addMenu(QStringLiteral("Индикаторы"));
    N22 = menuItem(MenuIndicators, "N22", QStringLiteral("Главное окно"), CommandIcon::MainWindow);
    N7 = menuItem(MenuIndicators, "N7", QStringLiteral("Свернуть окно"), CommandIcon::ToTray);
    // The two arrays run in parallel: entry k - 1 holds the name and the member of channel k, so k
    // = 3 fills N31. The captions are alike, and k goes to the icon and the tool tip.
    const char *channelItems[] = {"N15", "N21", "N31", "N41", "N51"};
    QAction **channelActions[] = {&N15, &N21, &N31, &N41, &N51};
    for (int k = 1; k <= 5; ++k) {
        *channelActions[k - 1] = menuItem(MenuIndicators, channelItems[k - 1],
                                          QStringLiteral(" канал"), CommandIcon::Indicator, k);
        (*channelActions[k - 1])->setToolTip(ChannelCaption(k));
    }

    MenuHelp = menuBar()->addMenu(QStringLiteral("Помощь"));
    N17 = menuItem(MenuHelp, "N17", QStringLiteral("Справка"), CommandIcon::Help);
    N18 = menuItem(MenuHelp, "N18", QStringLiteral("О программе"), CommandIcon::About);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    PopupExit = menuItem(PopupMenu1, "PopupExit", QStringLiteral("Выход"), CommandIcon::Exit);
    PopupMenu1->addSeparator();
    // The position in these arrays ties an item to its channel: k = 3 takes index 2, N24, which
    // the constructor connects to the same handler as N31. Reordering one array alone would mix up
    // the channels.
    const char *popupChannels[] = {"N19", "N20", "N24", "N25", "N26"};
    QAction **popupMembers[] = {&N19, &N20, &N24, &N25, &N26};
    for (int k = 1; k <= 5; ++k)
        *popupMembers[k - 1] = menuItem(PopupMenu1, popupChannels[k - 1], QStringLiteral("канал"),
                                        CommandIcon::Indicator, k);
    PopupMenu1->addSeparator();
    PopupStop = menuItem(PopupMenu1, "PopupStop", QStringLiteral("Стоп"), CommandIcon::Stop);
    PopupStart = menuItem(PopupMenu1, "PopupStart", QStringLiteral("Старт"), CommandIcon::Start);
    PopupMenu1->addSeparator();
    PopupRestore =
        menuItem(PopupMenu1, "PopupRestore", QStringLiteral("Развернуть"), CommandIcon::Restore);
}

// Every command runs guarded: an error ends it and goes to the error report.
void TForm1::connectCommand(QAction *action, void (TForm1::*handler)())
{
    // Enabling and connecting go together, so an item can be chosen only once it has a handler.
    // Bound toolbar buttons follow through the action's changed signal.
    action->setEnabled(true);
    connect(action, &QAction::triggered, this,
            guarded(*m_program.platform.errors, [this, handler] { (this->*handler)(); }));
}

void TForm1::buildToolbar()
{
    // Pointers to members say where the new button is stored and which action it follows. The
    // action is read when its row is handled, so it must already exist by then.
    struct Spec {
        QToolButton *TForm1::*member;
        const char *name;
        int x;
        CommandIcon icon;
        const char *hint;
        QAction *TForm1::*action;
    };
    // Up to x = 632 the buttons stand 48 pixels apart, 41 wide with a gap of 7. The last three
    // form their own group, which moves with the right edge.
    const Spec specs[] = {
        {&TForm1::BitBtn1, "BitBtn1", 8, CommandIcon::Start, "Старт", &TForm1::N2},
        {&TForm1::BitBtn2, "BitBtn2", 56, CommandIcon::Stop, "Стоп", &TForm1::N3},
        {&TForm1::BitBtn3, "BitBtn3", 104, CommandIcon::PortSetup, "Настройка порта",
         &TForm1::COM1},
        {&TForm1::BitBtn4, "BitBtn4", 152, CommandIcon::Inputs, "Настройка входов", &TForm1::N13},
        {&TForm1::BitBtn22, "BitBtn22", 200, CommandIcon::Outputs, "Настройка выходов",
         &TForm1::N37},
        {&TForm1::BitBtn8, "BitBtn8", 248, CommandIcon::Colours, "Настройка цвета", &TForm1::N22},
        {&TForm1::BitBtn9, "BitBtn9", 296, CommandIcon::Emulation, "Эмуляция ( вкл / выкл )",
         &TForm1::N23},
        {&TForm1::BitBtn10, "BitBtn10", 344, CommandIcon::ViewFile, "Просмотр из файла",
         &TForm1::N8},
        {&TForm1::BitBtn11, "BitBtn11", 392, CommandIcon::SaveChart, "Сохранить график в файл",
         &TForm1::N5},
        {&TForm1::BitBtn12, "BitBtn12", 440, CommandIcon::Print, "Печать с экрана", &TForm1::N9},
        {&TForm1::BitBtn13, "BitBtn13", 488, CommandIcon::Offsets, "Смещения (корректировка)",
         &TForm1::N6},
        {&TForm1::BitBtn20, "BitBtn20", 536, CommandIcon::Readings, "Настройка показаний",
         &TForm1::N35},
        {&TForm1::BitBtn21, "BitBtn21", 584, CommandIcon::Alarm, "Сигнализация", &TForm1::N36},
        {&TForm1::BitBtn19, "BitBtn19", 632, CommandIcon::ToTray, "Свернуть в трей", &TForm1::N7},
        {&TForm1::BitBtn7, "BitBtn7", 679, CommandIcon::Help, "Справка", &TForm1::N17},
        {&TForm1::BitBtn6, "BitBtn6", 727, CommandIcon::About, "Об авторах", &TForm1::N18},
        {&TForm1::BitBtn5, "BitBtn5", 775, CommandIcon::Exit, "Выход", &TForm1::N11},
    };
    for (const Spec &s : specs) {
        // The hints are Cyrillic literals and are decoded as UTF-8; the object names are plain
        // ASCII, for which Latin-1 is enough.
        QToolButton *b =
            pictureButton(Panel1, s.name, s.icon, QString::fromUtf8(s.hint), QRect(s.x, 8, 41, 41));
        this->*s.member = b;
        bindButton(b, this->*s.action);
    }
    // The design positions are kept beside the buttons because each move is worked out from them,
    // not from the last place. Repeated resizes therefore do not add up.
    m_rightAnchored = {{{BitBtn7, 679}, {BitBtn6, 727}, {BitBtn5, 775}}};
}

// At a panel width of 1000 the exit button goes to 1000 - (833 - 775) = 942, and at 833 it is back
// at 775.
void TForm1::placeRightAnchoredButtons()
{
    // Keep the distance to the right edge the buttons had at the design width.
    for (const RightAnchor &a : m_rightAnchored)
        a.button->move(Panel1->width() - (DesignWidth - a.designX), a.button->y());
}

void TForm1::buildReadoutColumn()
{
    const char *labels[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    const char *buttons[] = {"BitBtn14", "BitBtn15", "BitBtn16", "BitBtn17", "BitBtn18"};
    const char *edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
    QLabel **labelMembers[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    QToolButton **buttonMembers[] = {&BitBtn14, &BitBtn15, &BitBtn16, &BitBtn17, &BitBtn18};
    VoltageBox **editMembers[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5};
    // These are copies of the action pointers, taken now, so buildMenus must have filled the
    // members before.
    QAction *toggles[] = {N15, N21, N31, N41, N51};

    for (int k = 1; k <= 5; ++k) {
        // Rows are 24 pixels apart: channel 1 is at 8 and channel 5 at 104. The setting rows below
        // carry on with the same step from 128.
        const int y = 8 + 24 * (k - 1);
        auto *label = named(new QLabel(QStringLiteral("     "), Panel2), labels[k - 1]);
        label->setGeometry(10, y, 55, 22);
        label->setFont(monoFont(14));
        // A child label does not fill its background by default; without this the grey Window
        // colour set below would not show.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
        label->setPalette(p);
        setHint(label, QStringLiteral("Индикатор крайних значений"));
        *labelMembers[k - 1] = label;

        QToolButton *b = pictureButton(Panel2, buttons[k - 1], CommandIcon::Indicator,
                                       QStringLiteral("Вкл/Выкл %1-й индикатор").arg(k),
                                       QRect(75, y, 22, 22), k);
        *buttonMembers[k - 1] = b;
        bindButton(b, toggles[k - 1]);

        *editMembers[k - 1] = readoutEdit<VoltageBox>(Panel2, edits[k - 1], y, ChannelCaption(k),
                                                      QStringLiteral("000"), true);
    }

    caption(Panel2, QStringLiteral("Шаг по Х, пикс."), 128);
    Edit6 = readoutEdit(Panel2, "Edit6", 128, QStringLiteral("Шаг отрисовки по горизонтали"),
                        QStringLiteral("1"), false);
    caption(Panel2, QStringLiteral("Скорость, мкс."), 152);
    Edit7 = readoutEdit(Panel2, "Edit7", 152, QStringLiteral("Скорость опроса АЦП"),
                        QStringLiteral("10"), false);
    caption(Panel2, QStringLiteral("Кол-во линий"), 176);
    Edit8 = readoutEdit(Panel2, "Edit8", 176, QStringLiteral("Количество горизонтальных линий"),
                        QStringLiteral("10"), false);
    caption(Panel2, QStringLiteral("Напряжение, max"), 200);
    Edit9 =
        readoutEdit(Panel2, "Edit9", 200, QStringLiteral("Максимальное напряжение на входе АЦП"),
                    QStringLiteral("10"), false);

    caption(Panel2, QStringLiteral("Детализация"), 224);
    Panel4 = named(new BevelPanel(Panel2), "Panel4");
    Panel4->setGeometry(105, 224, 33, 17);
    Panel4->setFrameShape(QFrame::Box);
    setHint(Panel4, QStringLiteral("Запись файла детализации вкл./откл."));

    caption(Panel2, QStringLiteral("Перерисовка"), 244);
    Panel5 = named(new BevelPanel(Panel2), "Panel5");
    Panel5->setGeometry(105, 244, 33, 17);
    Panel5->setFrameShape(QFrame::Box);
    setHint(Panel5, QStringLiteral("Очистка экрана"));
}

void TForm1::buildChartPanel()
{
    Image1 = named(new ChartImage(Panel3), "Image1");
    Image1->move(0, 0);
    // Created after Image1, so it stacks above the picture. Its width here is only a start value,
    // which eventFilter replaces when the panel is resized.
    Label6 = named(new QLabel(Panel3), "Label6");
    Label6->setGeometry(0, 0, Panel3->width(), 24);
    Label6->setAttribute(Qt::WA_TranslucentBackground);
    setHint(Label6, QStringLiteral("Линейка времени: 1 деление = 5 пикс"));

    // A button that is not visible can still be clicked from code. The constructor connects
    // Button2, Button3 and Button4 to the tick, the redraw and the supervision handler.
    auto hidden = [this](const char *name, const QString &text) {
        auto *b = named(new QPushButton(text, Panel3), name);
        b->setVisible(false);
        return b;
    };
    Button1 = hidden("Button1", QStringLiteral("Запуск АЦП"));
    Button2 = hidden("Button2", QStringLiteral("Запуск граф."));
    Button4 = hidden("Button4", QStringLiteral("Сигнализац."));
    Button3 = hidden("Button3", QStringLiteral("Перерисовка"));
    setHint(Button3, QStringLiteral("Перерисовка экрана"));
    Panel3->installEventFilter(this);
}

void TForm1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // A width of 0 marks the last panel, which gets no fixed width but a stretch of 1 and so takes
    // up the rest of the bar. The count must match the nine entries of StatusPanel.
    const int widths[] = {200, 200, 50, 50, 50, 50, 50, 50, 0};
    for (int i = 0; i < 9; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
        StatusPanel[std::size_t(i)] = panel;
    }
}

// Only intervals are set here. At 50 ms Timer1 and Timer2 tick up to 20 times a second once
// started, while Timer3 ticks twice a second.
void TForm1::buildTimers()
{
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(50);
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setInterval(50);
    Timer3 = named(new QTimer(this), "Timer3");
    Timer3->setInterval(500);
}

void TForm1::FormCreate()
{
    MeasurementState &s = m_program.state;
    const Desktop &desktop = *m_program.platform.desktop;

    resize(desktop.width(), DesignHeight); // the minimum size keeps it at least 833 wide
    move(0, 0);
    Image1->move(0, 0);

    // The counters and codes are cleared before any tick can run, so the first one starts at the
    // left edge of the plot.
    s.LastCode = 0;
    s.RawCode.fill(0);
    s.PollIndex = 0;
    s.PlotX = 0;

    // The defaults go in before zagr runs, so there are colours to show even when loading fails.
    applyDefaultColors(s);
    // A settings file that cannot be read is reported; start-up goes on.
    runGuarded(*m_program.platform.errors, [this] { zagr(); });

    // Comes after loading, so the widgets show the colours now in the state and not the earlier
    // defaults.
    showColours(*this, m_program.state);
    // The picture is made as large as the desktop, not the panel, so a window enlarged later has
    // chart area to uncover.
    Image1->reset(desktop.geometry().size(), toQColor(s.BackColor));

    // Supervision runs from start-up on, whether or not a measurement is active. Its tick uses the
    // log, so the engine has to be attached before events are processed.
    Timer3->start();
}

// Takes plain addresses: the caller keeps ownership, and both objects must live as long as the
// window uses them.
void TForm1::attachEngine(PollingLink &link, DetailLog &log)
{
    m_link = &link;
    m_log = &log;
    ErrorReport &errors = *m_program.platform.errors;
    connect(m_link, &PollingLink::portWindowWanted, this, &TForm1::COM1Click);
    // Stop closes the recording run.
    connect(m_link, &PollingLink::stopped, this,
            guarded(errors, [this] { m_log->LogSeparator(true); }));
    // The detail lines are emptied first, so none are pending when the separator is asked for.
    m_program.state.DetailLines.clear();
    m_log->LogSeparator(true);
}

void TForm1::showChannelColour(int k, const QColor &colour)
{
    setRoleColour(voltageEdit(k), QPalette::Text, colour);
}

void TForm1::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
    // An edit paints its field with the Base role, not the window colour, so the boxes are set one
    // by one.
    for (int k = 1; k <= 5; ++k)
        setRoleColour(voltageEdit(k), QPalette::Base, colour);
}

// Channel numbers start at 1 and the array at 0. A k outside 1..5 makes at() throw
// std::out_of_range; k = 0 does so too, as -1 turns into a huge unsigned index.
VoltageBox *TForm1::voltageEdit(int k) const
{
    const std::array<VoltageBox *, 5> e = {Edit1, Edit2, Edit3, Edit4, Edit5};
    return e.at(std::size_t(k - 1));
}

QString TForm1::voltageText(int k) const
{
    return voltageEdit(k)->voltage();
}

QString TForm1::fullScaleText() const
{
    return Edit9->text();
}

void TForm1::showExtreme(int k, const QString &text, WinColor background)
{
    showOnBackground(extremeLabel(k), text, background);
}

// The offset of 1 skips the panels for hint and link state: n = 1 lands on panel 2 and n = 6 on
// panel 7. Panel 8 holds the date, and a larger n throws.
void TForm1::showOutputState(int n, const QString &text)
{
    StatusPanel.at(std::size_t(n + 1))->setText(text);
}

QLabel *TForm1::extremeLabel(int k) const
{
    const std::array<QLabel *, 5> l = {Label1, Label2, Label3, Label4, Label5};
    return l.at(std::size_t(k - 1));
}

// The link state and the date are refreshed along with the hint, so a change of hint brings them
// up to date too.
void TForm1::ApplicationEvents1Hint()
{
    StatusPanel[0]->setText(m_program.events()->hint());
    StatusPanel[1]->setText(QStringLiteral("Состояние: ") + m_program.linkStatusText());
    StatusPanel[8]->setText(todayText(m_program.platform.clock->now().date()));
}

void TForm1::N2Click()
{
    m_link->Start();
}

void TForm1::N3Click()
{
    m_link->Stop();
}

// Switches emulation on or off. Both ways end with Timer1 stopped, so emulation and measuring
// never tick together after this command.
void TForm1::N23Click()
{
    if (Timer2->isActive())
        Timer2->stop();
    else
        Timer2->start();
    Timer1->stop(); // replies are no longer taken
    m_program.forms.form2->Edit1->setText(QStringLiteral("Эмуляция"));
    // Timer1 has just been stopped, so the test holds when this click switched emulation off.
    // Switching it on makes no separator call.
    if (!Timer1->isActive() && !Timer2->isActive())
        m_log->LogSeparator(false);
}

// The window does not flip the panel itself; the log changes it through the controls object.
void TForm1::Panel4Click()
{
    m_log->Panel4Click();
}

// Logging is passed in as a callback, so supervisionTick decides when a line is due without
// knowing the log. Timer3 and the hidden Button4 both come here.
void TForm1::Button4Click()
{
    supervisionTick(m_program, [this] { m_log->Log(); });
}

void TForm1::N11Click()
{
    // The link is shut down before the save. If sohr throws, the guard ends the command there,
    // with the window still open but the link already closed.
    m_link->SwitchOffAndClose();
    m_program.forms.form7->sohr(); // a failed save keeps the window open
    // No icon is left behind in the notification area for a program gone.
    if (m_tray && m_tray->iconShown())
        m_tray->Ic(2, windowIcon());
    close();
}

// Without a tray icon to come back from, the window is only minimised, so the user can still
// restore it in the usual way.
void TForm1::N7Click()
{
    if (m_tray)
        m_tray->N7Click();
    else
        showMinimized();
}

void TForm1::razvern()
{
    if (m_tray)
        m_tray->razvern();
}

void TForm1::N5Click()
{
    // Taken before the dialog opens, so the file shows the chart as it was at the command, however
    // long choosing a name takes.
    const QImage capture = captureChart();
    const QString proposed = chartPictureName(m_program.platform.clock->now());
    const QString path = m_pickSaveFile(proposed, this);
    if (!path.isEmpty())
        writeBitmap(capture, path); // under exactly the chosen name
}

// The viewer is shown first and then runs its own Button2 command, as if it had been clicked
// there.
void TForm1::N8Click()
{
    TForm4 &viewer = *m_program.forms.form4;
    viewer.show();
    viewer.Button2Click();
}

void TForm1::N9Click()
{
    TForm4 &viewer = *m_program.forms.form4;
    // The name is relative, so the file lands in the working directory, and each print uses the
    // same name again.
    const QString temporary = QStringLiteral("tmp.bmp");
    writeBitmap(captureChart(), temporary);
    if (QFileInfo::exists(temporary)) {
        viewer.loadFile(temporary);
        // The viewer serves only as the holder of the picture here, so it is kept out of sight
        // while the printer is chosen.
        viewer.hide();
    }
    QPrinter printer(QPrinter::HighResolution);
    // If no printer is chosen the page is skipped, but the viewer is closed all the same.
    if (viewer.choosePrinter(printer))
        PrintPicturePage(printer, viewer.picture(),
                         QStringLiteral("Распечатано с экрана программы Ortavix"),
                         m_program.platform.clock->now());
    viewer.close();
}

// The chart picture is desktop-sized, so only its top-left part, as large as Panel3, is grabbed.
// The window size passed along includes the frame.
QImage TForm1::captureChart() const
{
    return CaptureChart(frameGeometry().size(),
                        Image1->chart().grab(QRect(QPoint(0, 0), Panel3->size())));
}

// Runs for the menu item and also when the link signals portWindowWanted. Like the similar
// handlers below, it brings forward a window the program already holds and creates none.
void TForm1::COM1Click()
{
    showWindow(m_program.forms.form2);
}

void TForm1::N36Click()
{
    showWindow(m_program.forms.form8);
}

void TForm1::N37Click()
{
    showWindow(m_program.forms.form10);
}

void TForm1::N22Click()
{
    showWindow(m_program.forms.form5);
}

// connectCommand takes a member function without arguments, so each channel has its own handler
// with the number fixed in its body.
void TForm1::N15Click()
{
    m_program.forms.indicator(1)->toggle();
}

void TForm1::N21Click()
{
    m_program.forms.indicator(2)->toggle();
}

void TForm1::N31Click()
{
    m_program.forms.indicator(3)->toggle();
}

void TForm1::N41Click()
{
    m_program.forms.indicator(4)->toggle();
}

void TForm1::N51Click()
{
    m_program.forms.indicator(5)->toggle();
}

void TForm1::N13Click()
{
    showWindow(m_program.forms.form3);
}

void TForm1::N6Click()
{
    showWindow(m_program.forms.form6);
}

void TForm1::N35Click()
{
    showWindow(m_program.forms.form7);
}

void TForm1::N18Click()
{
    showWindow(m_program.forms.form9);
}

// The menu item, the toolbar button and the help key all come here, so they open the same topic.
void TForm1::N17Click()
{
    m_program.platform.help->showContext(QString::fromLatin1(HelpFileName), HelpContext);
}

// The close is never refused here. N11Click also arrives at this point through close(), after it
// has shut the link and saved.
void TForm1::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Resize events of the two watched panels stand in for a layout: the toolbar moves its
    // right-hand buttons, and the chart panel stretches the time ruler while its height stays as
    // it was.
    if (event->type() == QEvent::Resize) {
        if (watched == Panel1)
            placeRightAnchoredButtons();
        else if (watched == Panel3)
            Label6->resize(Panel3->width(), Label6->height());
    }
    // The event is passed on, not consumed, so the panels still handle their own resize.
    return QMainWindow::eventFilter(watched, event);
}
