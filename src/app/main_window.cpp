/*
 * Builds the main window in code and carries values between its widgets and the rest of the
 * program. The constructor lays out toolbar, chart and readout column, creates the commands' items
 * and buttons from the command table, then loads settings and colours through initialise. Menu
 * items start disabled; a bound button triggers its item, which ProgramCommands connects to the
 * work. Afterwards the window is driven through its show methods, which write labels, boxes and
 * status panels, while typed text goes into m_readout and, once showLiveValues has been called,
 * into the live voltages.
 */
#include "app/main_window.h"

#include "app/command_table.h"
#include "chart/chart_image.h"
#include "core/channel_caption.h"
#include "core/colors.h"
#include "core/date_words.h"
#include "core/live_values.h"
#include "core/shared_settings.h"
#include "core/voltage.h"
#include "desktop/program_icon.h"
#include "pictures/chart_capture.h"
#include "platform/desktop.h"
#include "platform/error_report.h"
#include "platform/platform_services.h"
#include "supervision/alarm_check.h"
#include "widgets/bevel_panel.h"
#include "widgets/coloured_label.h"
#include "widgets/command_icons.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Toolbar buttons stand at y 8 and are 41 high, so 57 leaves 8 pixels above and below them.
constexpr int ToolbarHeight = 57;
// The number boxes end at 105 + 32 = 137, which leaves 8 pixels to the column's right edge.
constexpr int ReadoutWidth = 145;

template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton *pictureButton(QWidget *parent, const char *name, CommandIcon icon, const QString &hint,
                           QRect place, int channel = 0)
{
    auto *b = named(new QToolButton(parent), name);
    b->setIcon(commandIcon(icon, channel));
    // The 41-pixel toolbar buttons get a 32-pixel picture, the 22-pixel buttons of the readout
    // column a 16-pixel one.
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
    // The changed signal tells only of later changes, so the present state is copied first;
    // otherwise a button made for a disabled item would look available.
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
}

QAction *menuItem(QMenu *menu, const char *name, const QString &caption, CommandIcon icon,
                  int channel = 0)
{
    auto *a = menu->addAction(commandIcon(icon, channel), caption);
    a->setObjectName(QLatin1String(name));
    // Unavailable until ProgramCommands connects it to its command.
    a->setEnabled(false);
    return a;
}

// The box type is a parameter so that the voltage rows get a VoltageBox, with its own signal,
// while the settings rows stay plain line edits.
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

QLabel *caption(QWidget *parent, const QString &text, int y)
{
    auto *l = new QLabel(text, parent);
    // Callers pass the y of the box on the same row; the 3 pixels lower the text towards the
    // middle of that box.
    l->move(10, y + 3);
    l->adjustSize();
    return l;
}

} // namespace

MainWindow::MainWindow(SharedSettings &state, PlatformServices &platform,
                       const std::optional<SettingsRecord> &record)
    : QMainWindow(nullptr), m_state(state), m_platform(platform)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ortavix универсальный многоканальный АЦП"));
    // Minimised, a window is named by its icon text: without one, screen
    // readers and tools that find windows by name would meet a nameless window.
    setWindowIconText(windowTitle());
    setWindowIcon(programIcon());
    setFont(sansFont(8));
    // In a narrower window the right-anchored buttons, which begin at 679 at the design width,
    // would slide over the button that ends at 632 + 41 = 673.
    setMinimumSize(DesignWidth, DesignHeight);
    resize(DesignWidth, DesignHeight);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbarPanel = named(new QFrame(central), "Panel1");
    toolbarPanel->setFixedHeight(ToolbarHeight);
    toolbarPanel->setFrameShape(QFrame::Panel);
    toolbarPanel->setFrameShadow(QFrame::Raised);
    column->addWidget(toolbarPanel);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    chartPanel = named(new QFrame(central), "Panel3");
    chartPanel->setFrameShape(QFrame::Panel);
    chartPanel->setFrameShadow(QFrame::Sunken);
    readoutPanel = named(new QFrame(central), "Panel2");
    readoutPanel->setFixedWidth(ReadoutWidth);
    body->addWidget(chartPanel, 1);
    body->addWidget(readoutPanel);
    column->addLayout(body, 1);
    setCentralWidget(central);

    // The menus come first because the toolbar and the readout column bind their buttons to items
    // made there. Loading settings and colours waits until the widgets they are shown in exist.
    buildMenus();
    buildToolbar();
    buildReadoutColumn();
    buildChartPanel();
    buildStatusBar();
    helpShortcut = new QShortcut(QKeySequence::HelpContents, this);
    helpShortcut->setContext(Qt::WindowShortcut);
    // This panel looks pressed only while the mouse holds it, unlike recordingSwitch, whose
    // lowered look is a lasting state.
    connect(redrawPanel, &BevelPanel::pressed, this, [this] { redrawPanel->setLowered(true); });
    connect(redrawPanel, &BevelPanel::released, this, [this] { redrawPanel->setLowered(false); });
    // Installed after buildToolbar, since a resize moves the buttons listed in m_rightAnchored.
    toolbarPanel->installEventFilter(this);

    initialise(record);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    measureMenu = menuBar()->addMenu(QStringLiteral("Измерения"));
    setupMenu = menuBar()->addMenu(QStringLiteral("Настройка"));
    indicatorsMenu = menuBar()->addMenu(QStringLiteral("Индикаторы"));
    helpMenu = menuBar()->addMenu(QStringLiteral("Помощь"));
    trayMenu = named(new QMenu(this), "PopupMenu1");
    // Must follow the order of the CommandMenu enumerators, whose values serve as the index: Tray
    // is 4 and selects trayMenu. A new menu needs an entry in both places.
    const std::array<QMenu *, 5> menus = {measureMenu, setupMenu, indicatorsMenu, helpMenu,
                                          trayMenu};
    for (const Command &command : commandTable()) {
        QMenu *menu = menus.at(std::size_t(command.menu));
        if (command.separatorBefore)
            menu->addSeparator();
        QAction *item = menuItem(menu, command.itemName, QString::fromUtf8(command.caption),
                                 command.icon, command.channel);
        // commandItem returns a reference to the slot, so this assignment stores the item in the
        // window's own member or array.
        commandItem(command) = item;
        if (command.channel != 0 && command.menu == CommandMenu::Indicators)
            item->setToolTip(channelCaption(command.channel));
    }
}

// Finds the slot that keeps a row's item, for writing as well as reading. Channel 0 follows the
// row's member pointer; channel 3 in the Tray menu gives trayIndicatorActions[2]. The two arrays
// are separate because both menus have rows for channels 1 to 5, and with one array the later rows
// would replace the earlier items.
QAction *&MainWindow::commandItem(const Command &command)
{
    if (command.channel == 0)
        return this->*command.action;
    auto &items = command.menu == CommandMenu::Tray ? trayIndicatorActions : indicatorActions;
    return items.at(std::size_t(command.channel - 1));
}

// Gives callers a copy of the pointer, so they can use the item but not replace the stored one.
QAction *MainWindow::commandAction(const Command &command)
{
    return commandItem(command);
}

void MainWindow::buildToolbar()
{
    // Holds pointers into the shared table, so sorting them leaves the menu order untouched.
    std::vector<const Command *> placed;
    for (const Command &command : commandTable())
        if (command.button)
            placed.push_back(&command);
    // Left to right, as the tab key goes.
    std::sort(placed.begin(), placed.end(),
              [](const Command *a, const Command *b) { return a->buttonX < b->buttonX; });
    // Qt's default tab order follows the order of creation, so the buttons are made in sorted
    // order. The exit button belongs to the first menu, yet at x 775 it is made last.
    for (const Command *command : placed) {
        QToolButton *b =
            pictureButton(toolbarPanel, command->buttonName, command->icon,
                          QString::fromUtf8(command->hint), QRect(command->buttonX, 8, 41, 41));
        this->*command->button = b;
        // Needs the item that buildMenus stored; a table row with a button must therefore have an
        // action too.
        bindButton(b, this->*command->action);
    }
    // Copies the button pointers, so it has to follow the loop that sets them. The x values repeat
    // those in the command table and must change together with them.
    m_rightAnchored = {{{helpButton, 679}, {aboutButton, 727}, {exitButton, 775}}};
}

// Works from the design position rather than the present one, so repeated resizes add up no error.
// On a toolbar 100 pixels wider than DesignWidth, the button designed at 775 goes to 875.
void MainWindow::placeRightAnchoredButtons()
{
    // Keep the distance to the right edge the buttons had at the design width.
    for (const RightAnchor &a : m_rightAnchored)
        a.button->move(toolbarPanel->width() - (DesignWidth - a.designX), a.button->y());
}

void MainWindow::buildReadoutColumn()
{
    const char *labels[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    const char *buttons[] = {"BitBtn14", "BitBtn15", "BitBtn16", "BitBtn17", "BitBtn18"};
    const char *edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};

    for (int k = 1; k <= ChannelCount; ++k) {
        // Channel rows are 24 pixels apart, from y 8 for channel 1 to y 104 for channel 5; the
        // first settings row follows at 128.
        const int y = 8 + 24 * (k - 1);
        auto *label = named(new QLabel(QStringLiteral("     "), readoutPanel), labels[k - 1]);
        label->setGeometry(10, y, 55, 22);
        label->setFont(monoFont(14));
        // A plain label paints no background of its own, so without this the grey Window colour
        // set below would not show.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
        label->setPalette(p);
        setHint(label, QStringLiteral("Индикатор крайних значений"));
        extremeLabels.at(std::size_t(k - 1)) = label;

        QToolButton *b = pictureButton(readoutPanel, buttons[k - 1], CommandIcon::Indicator,
                                       QStringLiteral("Вкл/Выкл %1-й индикатор").arg(k),
                                       QRect(75, y, 22, 22), k);
        indicatorButtons.at(std::size_t(k - 1)) = b;
        bindButton(b, indicatorActions.at(std::size_t(k - 1)));

        voltageEdits.at(std::size_t(k - 1)) = readoutEdit<VoltageBox>(
            readoutPanel, edits[k - 1], y, channelCaption(k), QStringLiteral("000"), true);
    }

    caption(readoutPanel, QStringLiteral("Шаг по Х, пикс."), 128);
    stepPixelsEdit =
        readoutEdit(readoutPanel, "Edit6", 128, QStringLiteral("Шаг отрисовки по горизонтали"),
                    QStringLiteral("1"), false);
    caption(readoutPanel, QStringLiteral("Скорость, мкс."), 152);
    pollIntervalEdit =
        readoutEdit(readoutPanel, "Edit7", 152, QStringLiteral("Скорость опроса АЦП"),
                    QStringLiteral("10"), false);
    caption(readoutPanel, QStringLiteral("Кол-во линий"), 176);
    gridLinesEdit =
        readoutEdit(readoutPanel, "Edit8", 176, QStringLiteral("Количество горизонтальных линий"),
                    QStringLiteral("10"), false);
    caption(readoutPanel, QStringLiteral("Напряжение, max"), 200);
    fullScaleEdit = readoutEdit(readoutPanel, "Edit9", 200,
                                QStringLiteral("Максимальное напряжение на входе АЦП"),
                                QStringLiteral("10"), false);
    // The column's numbers are read once, as they are typed.
    for (const auto &box : {std::pair{stepPixelsEdit, &m_readout.stepPixels},
                            {pollIntervalEdit, &m_readout.pollInterval},
                            {gridLinesEdit, &m_readout.gridLines},
                            {fullScaleEdit, &m_readout.fullScale}}) {
        // The lambda outlives the loop, so it captures this pointer by value; it leads into
        // m_readout, which belongs to the window.
        TypedNumber<int> *number = box.second;
        // textChanged fires for text set by code as well as for typing, so either way the stored
        // number follows the box.
        connect(box.first, &QLineEdit::textChanged, this,
                [number](const QString &text) { *number = TypedNumber<int>::read(text); });
    }

    caption(readoutPanel, QStringLiteral("Детализация"), 224);
    recordingSwitch = named(new BevelPanel(readoutPanel), "Panel4");
    recordingSwitch->setGeometry(105, 224, 33, 17);
    recordingSwitch->setFrameShape(QFrame::Box);
    setHint(recordingSwitch, QStringLiteral("Запись файла детализации вкл./откл."));

    caption(readoutPanel, QStringLiteral("Перерисовка"), 244);
    redrawPanel = named(new BevelPanel(readoutPanel), "Panel5");
    redrawPanel->setGeometry(105, 244, 33, 17);
    redrawPanel->setFrameShape(QFrame::Box);
    setHint(redrawPanel, QStringLiteral("Очистка экрана"));
}

void MainWindow::buildChartPanel()
{
    chartImage = named(new ChartImage(chartPanel), "Image1");
    chartImage->move(0, 0);
    // Made after the chart image and therefore stacked above it; the translucent background lets
    // the chart show through the ruler.
    timeRulerLabel = named(new QLabel(chartPanel), "Label6");
    timeRulerLabel->setGeometry(0, 0, chartPanel->width(), 24);
    timeRulerLabel->setAttribute(Qt::WA_TranslucentBackground);
    setHint(timeRulerLabel, QStringLiteral("Линейка времени: 1 деление = 5 пикс"));

    // Hiding each button explicitly keeps it hidden when the panel is shown; a child left alone
    // would appear together with its parent.
    auto hidden = [this](const char *name, const QString &text) {
        auto *b = named(new QPushButton(text, chartPanel), name);
        b->setVisible(false);
        return b;
    };
    startAdcButton = hidden("Button1", QStringLiteral("Запуск АЦП"));
    acquisitionButton = hidden("Button2", QStringLiteral("Запуск граф."));
    supervisionButton = hidden("Button4", QStringLiteral("Сигнализац."));
    redrawButton = hidden("Button3", QStringLiteral("Перерисовка"));
    setHint(redrawButton, QStringLiteral("Перерисовка экрана"));
    // Installed once timeRulerLabel exists, because the filter sets the ruler's width whenever the
    // panel is resized.
    chartPanel->installEventFilter(this);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Positions have fixed meanings: 0 is the hint, 1 the link state, the six 50-pixel panels
    // belong to the outputs, and 8 is the date. A width of 0 marks the panel that stretches over
    // the remaining space.
    const int widths[] = {200, 200, 50, 50, 50, 50, 50, 50, 0};
    for (int i = 0; i < 9; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
        statusPanels[std::size_t(i)] = panel;
    }
}

void MainWindow::initialise(const std::optional<SettingsRecord> &record)
{
    SharedSettings &s = m_state;
    const Desktop &desktop = *m_platform.desktop;

    resize(desktop.width(), DesignHeight); // the minimum size keeps it at least 833 wide
    move(0, 0);
    chartImage->move(0, 0);

    // Defaults go in before the settings are loaded; applied afterwards they would overwrite any
    // colour that loading had set.
    applyDefaultColors(s);
    loadSettings(record);

    // Both calls read the colours from m_state, so they wait until defaults and settings are in
    // place. The chart image is given the desktop's size, not the panel's.
    showColours(*this, m_state);
    chartImage->reset(desktop.geometry().size(), toQColor(s.BackColor));
}

void MainWindow::showChannelColour(int k, const QColor &colour)
{
    // A line edit draws its text in the Text role and its field in Base, so this leaves the
    // background colour alone.
    setRoleColour(voltageEdit(k), QPalette::Text, colour);
}

void MainWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
    // The boxes fill themselves with their own Base colour, so colouring the window alone would
    // leave them as they were.
    for (int k = 1; k <= ChannelCount; ++k)
        setRoleColour(voltageEdit(k), QPalette::Base, colour);
}

// Ties the voltage boxes and the model together in both directions. Call it once for a model,
// since each call adds another set of connections. The handlers keep a reference to live, which
// must exist for as long as the boxes can signal.
void MainWindow::showLiveValues(LiveValues &live)
{
    // The model starts from what the boxes show; from now on the boxes show
    // the model, and what the user types into one goes into it: the one
    // place where a voltage enters as text.
    for (int k = 1; k <= ChannelCount; ++k) {
        VoltageBox *box = voltageEdit(k);
        // Without this first read the model would not know the text already standing in the box
        // until the user typed there.
        live.volts[k] = TypedNumber<double>::read(box->voltage());
        // The channel is captured by value because the loop variable is gone by the time the user
        // types.
        connect(box, &VoltageBox::typed, this, [&live, k](const QString &text) {
            live.volts[k] = TypedNumber<double>::read(text);
        });
    }
    connect(&live, &LiveValues::changed, this, [this, &live] {
        // A voltage typed stays as it was typed.
        for (int k = 1; k <= ChannelCount; ++k) {
            // The stored text wins over the number, so an entry such as "2.50" is not reformatted
            // while it is being edited. With no text the number is formatted, and with no number
            // either, zero is.
            const TypedNumber<double> &volts = live.volts[k];
            voltageEdit(k)->setVoltage(volts.text().isEmpty() ? formatVoltage(volts.valueOr(0))
                                                              : volts.text());
        }
    });
}

void MainWindow::showExtreme(int k, Extreme extreme)
{
    showOnBackground(extremeLabel(k), extremeText(extreme), extremeBackground(extreme));
}

void MainWindow::showOutputState(int n, bool on)
{
    // Panels 0 and 1 are taken by the hint and the link state, so output 1 goes to panel 2 and
    // output 6 to panel 7. A seventh output would land on the date panel.
    statusPanels.at(std::size_t(n + 1))
        ->setText(QStringLiteral("%1 %2").arg(n).arg(on ? QStringLiteral("сраб.")
                                                        : QStringLiteral("откл.")));
}

QSize MainWindow::chartPanelSize() const
{
    return chartPanel->size();
}

bool MainWindow::recordingOn() const
{
    // The panel's lowered look is itself the stored state: lowered means that recording is on, so
    // there is no separate flag to keep in step.
    return recordingSwitch->isLowered();
}

void MainWindow::setRecordingOn(bool on)
{
    recordingSwitch->setLowered(on);
}

void MainWindow::showStatus(const QString &hint, const QString &linkStatus, const QDate &today)
{
    statusPanels[0]->setText(hint);
    statusPanels[1]->setText(QStringLiteral("Состояние: ") + linkStatus); // "state: "
    statusPanels[8]->setText(todayText(today));
}

// The chart image is as large as the desktop, so only the top-left part that fits in the panel is
// grabbed. The window's outer size, frame included, is passed along with it.
QImage MainWindow::captureChart() const
{
    return chartPictureFromPanel(frameGeometry().size(),
                                 chartImage->chart().grab(QRect(QPoint(0, 0), chartPanel->size())));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // The program ends through this signal: main switches off quitting on the last closed window
    // and connects closed to quit. MQTT publishing, when in use, also finishes on it, so a close
    // that skipped the signal would leave both undone.
    emit closed();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == toolbarPanel)
            placeRightAnchoredButtons();
        else if (watched == chartPanel)
            timeRulerLabel->resize(chartPanel->width(), timeRulerLabel->height());
    }
    // The resize is only observed here; passing it to the base class lets the panel still receive
    // its own event.
    return QMainWindow::eventFilter(watched, event);
}
