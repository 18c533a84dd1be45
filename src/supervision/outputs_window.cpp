/*
 * Builds the output control window and keeps a ready set of switching rules in step with its
 * fields. The constructor creates the lists, edits and state labels, connects their change
 * signals, loads the starting values or the settings record, and then takes the rules once. Later
 * edits rebuild m_rules through outputSettings(), and evaluateOutputs() hands that set to
 * switchOutputs(), which calls back showState() for an output that has its new state. A settings
 * record comes in through applySettings() and goes out through gatherSettings(), with lists 6 and
 * 7 both belonging to output 6.
 */
#include "supervision/outputs_window.h"

#include "core/live_values.h"
#include "core/shared_settings.h"
#include "platform/error_report.h"

#include "core/colors.h"
#include "core/main_window_view.h"
#include "core/number_text.h"
#include "device/polling_link.h"
#include "platform/desktop.h"
#include "platform/platform_services.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "supervision/supervision_settings.h"
#include "widgets/coloured_label.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Columns start 55 apart and are 48 wide, which leaves a gap of 7. The sixth runs from 339 to 419,
// which is also the right edge of the heading (8 + 411).
constexpr int ColumnX[] = {64, 119, 174, 229, 284, 339};
constexpr int ColumnWidth = 48;
constexpr int SixthWidth = 80; // output 6 has two lists side by side
constexpr int ListY = 40;
constexpr int OnY = 68;
constexpr int OffY = 96;
constexpr int StateY = 124;

// Blue sits in the third byte and red in the lowest, so 0x00FF0000 is blue here, not red.
constexpr WinColor OnBackground = 0x00FF00FF;  // fuchsia
constexpr WinColor OffBackground = 0x00FF0000; // blue

// What an untouched list shows while nothing is chosen.
const QString UntouchedListText = QStringLiteral("0");

QFont stateFont()
{
    return monoDialogFont(16);
}

QLabel *text(QWidget *parent, const QString &s, QRect place, Qt::Alignment align)
{
    return placedLabel(parent, s, place, align | Qt::AlignVCenter);
}
} // namespace

OutputsWindow::OutputsWindow(SharedSettings &state, PlatformServices &platform,
                             MainWindowView &main, LiveValues &live, PollingLink &link,
                             const std::optional<SettingsRecord> &record)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_main(main),
      m_live(live), m_link(link)
{
    setUpDialog(this, QStringLiteral("Form10"), QStringLiteral("Управление выходами"),
                QSize(427, 226), sansFont(8));

    QLabel *heading =
        text(this, QStringLiteral("Управление выходами"), QRect(8, 2, 411, 18), Qt::AlignHCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    text(this, QStringLiteral("Канал №"), QRect(8, ListY, 54, 21), Qt::AlignLeft);
    text(this, QStringLiteral("V сраб."), QRect(8, OnY, 54, 21), Qt::AlignLeft);
    text(this, QStringLiteral("V откл."), QRect(8, OffY, 54, 21), Qt::AlignLeft);
    text(this, QStringLiteral("Состояние"), QRect(8, StateY, 54, 22), Qt::AlignLeft);

    // Makes one channel list with nothing chosen. The entry texts equal their positions, so
    // currentIndex() is the number shown, and -1 means that no choice was made.
    auto list = [this](int n, QRect place, const QString &spoken) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("ComboBox%1").arg(n));
        c->addItems({"0", "1", "2", "3", "4", "5"});
        c->setCurrentIndex(-1);
        c->setPlaceholderText(UntouchedListText);
        // Qt greys a placeholder out; this one is the list's text, drawn like
        // a chosen entry so that the list does not look disabled.
        QPalette p = c->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setBrush(group, QPalette::PlaceholderText, p.brush(group, QPalette::ButtonText));
        c->setPalette(p);
        c->setGeometry(place);
        setSpokenName(c, spoken);
        return c;
    };

    for (int j = 1; j <= OutputCount; ++j) {
        const std::size_t i = std::size_t(j - 1);
        const int x = ColumnX[i];
        const int w = j == 6 ? SixthWidth : ColumnWidth;
        text(this, QStringLiteral("Вых. %1").arg(j), QRect(x, 22, w, 16), Qt::AlignHCenter);

        if (j < OutputCount) {
            m_channelLists[i] =
                list(j, QRect(x, ListY, w, 21), QStringLiteral("Канал выхода %1").arg(j));
        } else {
            // Each half is (80 - 2) / 2 = 39 wide, so the lists cover 339..378 and 380..419 with a
            // gap of 2.
            const int half = (w - 2) / 2;
            m_channelLists[5] =
                list(6, QRect(x, ListY, half, 21), QStringLiteral("Первый канал выхода 6"));
            m_channelLists[6] = list(7, QRect(x + w - half, ListY, half, 21),
                                     QStringLiteral("Второй канал выхода 6"));
        }

        auto *on = new QLineEdit(this);
        // Output 3, for example, gets Edit5 and Edit6, and its state label is Label13.
        on->setObjectName(QStringLiteral("Edit%1").arg(2 * j - 1));
        on->setGeometry(x, OnY, w, 21);
        setSpokenName(on, QStringLiteral("V сраб., выход %1").arg(j));
        m_onVoltageEdits[i] = on;

        auto *off = new QLineEdit(QStringLiteral("0"), this);
        off->setObjectName(QStringLiteral("Edit%1").arg(2 * j));
        off->setGeometry(x, OffY, w, 21);
        setSpokenName(off, QStringLiteral("V откл., выход %1").arg(j));
        m_offVoltageEdits[i] = off;

        // Stays blank and without a fill until an evaluation first reaches showState() for this
        // output.
        auto *state = new QLabel(QStringLiteral("    "), this);
        state->setObjectName(QStringLiteral("Label%1").arg(10 + j));
        state->setFont(stateFont());
        state->setAlignment(Qt::AlignCenter);
        state->setGeometry(x, StateY, w, 22);
        setSpokenName(state, QStringLiteral("Состояние выхода %1").arg(j));
        m_stateLabels[i] = state;
    }

    text(this, QStringLiteral("Внимание! Выход 6 использует разницу показаний каналов."),
         QRect(8, 156, 411, 18), Qt::AlignHCenter);

    closeButton = okButton(this, QRect(176, 186, 75, 25));
    connect(closeButton, &QPushButton::clicked, this,
            guarded(*platform.errors, [this] { hideWindow(); }));

    // The rules are in force as the fields are edited.
    const auto takeRules = [this] { m_rules = outputSettings(); };
    // Connected after the loop above, since takeRules reads all lists and edits, and their
    // pointers are null until that loop has run.
    for (QComboBox *list : m_channelLists)
        connect(list, &QComboBox::currentIndexChanged, this, takeRules);
    for (const auto *edits : {&m_onVoltageEdits, &m_offVoltageEdits})
        for (QLineEdit *edit : *edits)
            connect(edit, &QLineEdit::textChanged, this, takeRules);

    setUpFromSettings(record);
    // The change signals come only when a value really changes, so this call makes m_rules match
    // the fields whatever the loading did.
    takeRules();
}

void OutputsWindow::setUpFromSettings(const std::optional<SettingsRecord> &record)
{
    move(dialogPlace(*m_platform.desktop, size()));
    showBackColour(toQColor(m_state.BackColor));
    // The starting voltages go in first, so the edits are filled without a record too. The lists
    // are not touched here and keep their "0" placeholder; only applySettings() can blank it.
    showRules(outputSettingsFrom(std::nullopt, m_main.fullScale()));
    if (record)
        applySettings(*record);
}

void OutputsWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

// Reads the fields into a new set of rules. The fallbacks of 10 for on and 0 for off are the ones
// outputSettingsFrom() uses for stored thresholds, so keep the two in step.
OutputSettings OutputsWindow::outputSettings() const
{
    OutputSettings s;
    for (int k = 1; k <= OutputCount - 1; ++k)
        s.rules[k] = {channelList(k)->currentIndex(), parseFloatOr(onVoltageEdit(k)->text(), 10),
                      parseFloatOr(offVoltageEdit(k)->text(), 0)};
    // Output 6 is kept outside s.rules because it has two channels: list 6 gives the first and
    // list 7 the second.
    s.first6 = channelList(6)->currentIndex();
    s.second6 = channelList(7)->currentIndex();
    s.on6 = parseFloatOr(onVoltageEdit(6)->text(), 10);
    s.off6 = parseFloatOr(offVoltageEdit(6)->text(), 0);
    return s;
}

void OutputsWindow::showState(int output)
{
    // Taken from the live values, which already hold the output's new state when switchOutputs()
    // calls back.
    const bool on = m_live.outputSwitchedOn(output);
    showOnBackground(stateLabel(output), on ? QStringLiteral("сраб") : QStringLiteral("откл"),
                     on ? OnBackground : OffBackground);
}

void OutputsWindow::evaluateOutputs()
{
    // While the port is open and the voltages are not fresh, switchOutputs() returns without
    // calling back, so the labels keep their last look.
    switchOutputs(m_evaluation, m_rules, m_live, &m_main, m_link,
                  [this](int output) { showState(output); });
}

void OutputsWindow::hideWindow()
{
    // The fields and m_rules outlive the hiding, so evaluateOutputs() goes on with the same rules.
    hide();
}

void OutputsWindow::showRules(const OutputSettings &rules)
{
    // A setText that changes a text runs takeRules, so m_rules follows edit by edit while new
    // voltages are loaded.
    for (int j = 1; j <= OutputCount; ++j) {
        const bool sixth = j == OutputCount;
        onVoltageEdit(j)->setText(formatGeneral(sixth ? rules.on6 : rules.rules[j].on));
        offVoltageEdit(j)->setText(formatGeneral(sixth ? rules.off6 : rules.rules[j].off));
    }
}

void OutputsWindow::applySettings(const SettingsRecord &record)
{
    const OutputSettings rules = outputSettingsFrom(record, m_main.fullScale());
    showRules(rules);
    for (int n = 1; n <= OutputCount + 1; ++n) {
        QComboBox *list = channelList(n);
        // Already limited by outputSettingsFrom() to an existing entry or NoneChosen, so it can be
        // used as an index below.
        const int position = n <= OutputCount - 1 ? rules.rules[n].selector
                             : n == OutputCount   ? rules.first6
                                                  : rules.second6;
        if (position != Selector::NoneChosen) {
            list->setCurrentIndex(position);
        } else {
            // Cleared: nothing chosen and nothing shown. (An empty placeholder
            // on a list without a choice makes Qt choose the first entry, so
            // the choice is cleared after.)
            list->setPlaceholderText(QString());
            list->setCurrentIndex(-1);
        }
    }
}

void OutputsWindow::gatherSettings(SettingsRecord &record) const
{
    for (int j = 1; j <= OutputCount; ++j) {
        record.TriggerVolts[j] = parseFloatOr(onVoltageEdit(j)->text(), 10);
        record.ReleaseVolts[j] = parseFloatOr(offVoltageEdit(j)->text(), 0);
    }
    // A list without a choice is written as -1, which listPosition() turns back into NoneChosen on
    // loading.
    for (int n = 1; n <= OutputCount + 1; ++n)
        record.OutputChannel[n] = channelList(n)->currentIndex();
}
