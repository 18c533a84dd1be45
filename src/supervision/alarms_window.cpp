/*
 * Builds the alarm settings window and keeps the live limits and tones that alarm() hands out.
 * Typing in a box updates m_limits at once through textChanged, and moving a slider updates
 * m_toneHz through changeAlarmTone, while the sound switch is read from its checkbox when asked.
 * Stored settings are put into the widgets and reach the live values through those same signals,
 * so the connections must exist before setUpFromSettings runs. Saving reads the widgets, not the
 * live values.
 */
#include "supervision/alarms_window.h"

#include "core/shared_settings.h"
#include "platform/error_report.h"

#include "core/colors.h"
#include "core/main_window_view.h"
#include "core/number_text.h"
#include "platform/desktop.h"
#include "platform/platform_services.h"
#include "platform/tone.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

namespace {
// Row k starts at 58 + 32 * (k - 1), so row 5 is at 186, clear of the button at 224.
constexpr int FirstRowY = 58;
constexpr int RowStep = 32;

} // namespace

AlarmsWindow::AlarmsWindow(SharedSettings &state, PlatformServices &platform,
                           const FullScaleSetting &main,
                           const std::optional<SettingsRecord> &record)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_main(main)
{
    setUpDialog(this, QStringLiteral("Form8"), QStringLiteral("Настройка сигнализации"),
                QSize(322, 260), sansFont(8));

    placedLabel(this, QStringLiteral("Установка крайних значений"), QRect(8, 4, 306, 16),
                Qt::AlignCenter);
    placedLabel(this, QStringLiteral("срабатывания сигнализации"), QRect(8, 20, 306, 16),
                Qt::AlignCenter);
    placedLabel(this, QStringLiteral("MIN"), QRect(72, 40, 49, 16), Qt::AlignCenter);
    placedLabel(this, QStringLiteral("MAX"), QRect(128, 40, 49, 16), Qt::AlignCenter);
    placedLabel(this, QStringLiteral("Тональность PC-Speaker'a"), QRect(180, 40, 142, 16),
                Qt::AlignLeft | Qt::AlignVCenter);

    ErrorReport &errors = *platform.errors;

    for (int k = 1; k <= ChannelCount; ++k) {
        const std::size_t i = std::size_t(k - 1);
        const int y = FirstRowY + RowStep * (k - 1);

        auto *caption = new QLabel(QStringLiteral("Канал %1-й").arg(k), this);
        caption->setObjectName(QStringLiteral("ChannelCaption%1").arg(k));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        caption->setGeometry(8, y + 2, 62, 17);
        channelCaptionLabels[i] = caption;

        auto *min = new QLineEdit(QStringLiteral("0"), this);
        min->setObjectName(QStringLiteral("Edit%1").arg(k));
        min->setGeometry(72, y, 49, 21);
        setSpokenName(min, QStringLiteral("MIN, канал %1").arg(k));
        m_minEdits[i] = min;
        // A limit is in force as typed.
        connect(min, &QLineEdit::textChanged, this,
                [this, k](const QString &text) { m_limits[k].min = typedLimit(text, 0); });

        // Left empty here; setUpFromSettings writes the full scale into it once the handler is
        // connected, so m_limits follows.
        auto *max = new QLineEdit(this);
        // MAX boxes continue the numbering after the five MIN boxes, so channel 2 has Edit2 and
        // Edit7.
        max->setObjectName(QStringLiteral("Edit%1").arg(k + 5));
        max->setGeometry(128, y, 49, 21);
        setSpokenName(max, QStringLiteral("MAX, канал %1").arg(k));
        m_maxEdits[i] = max;
        connect(max, &QLineEdit::textChanged, this,
                [this, k](const QString &text) { m_limits[k].max = typedLimit(text, 0); });

        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(k));
        box->setGeometry(186, y + 2, 17, 17);
        setSpokenName(box, QStringLiteral("Звук сигнализации, канал %1").arg(k));
        m_alarmSoundBoxes[i] = box;

        auto *bar = new QSlider(Qt::Horizontal, this);
        bar->setObjectName(QStringLiteral("TrackBar%1").arg(k));
        bar->setRange(TonePositionMin, TonePositionMax);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setTickPosition(QSlider::TicksBelow);
        bar->setTickInterval(1);
        bar->setGeometry(206, y - 2, 108, 25);
        setSpokenName(bar, QStringLiteral("Тональность, канал %1").arg(k));
        m_toneSliders[i] = bar;
        // Runs for stored positions as well as for the user's moves, but only when the value
        // changes.
        connect(bar, &QSlider::valueChanged, this,
                guarded(errors, [this, k] { changeAlarmTone(k); }));
    }

    closeButton = okButton(this, QRect(123, 224, 75, 25));
    connect(closeButton, &QPushButton::clicked, this, guarded(errors, [this] { hideWindow(); }));

    setUpFromSettings(record);
}

void AlarmsWindow::setUpFromSettings(const std::optional<SettingsRecord> &record)
{
    move(dialogPlace(*m_platform.desktop, size()));
    showColours(*this, m_state);
    // The full scale is the starting MAX; a record replaces it below.
    for (int k = 1; k <= ChannelCount; ++k)
        maxEdit(k)->setText(boxText(m_main.fullScale()));
    // A new slider stands at 0, and a stored position of 0 sends no valueChanged, so the matching
    // 100 Hz has to be put in here.
    m_toneHz.fill(AlarmToneStartHz);
    if (record)
        applySettings(*record);
}

void AlarmsWindow::showChannelColour(int k, const QColor &colour)
{
    // at() throws std::out_of_range when k is outside 1 to 5.
    setTextColour(channelCaptionLabels.at(std::size_t(k - 1)), colour);
}

void AlarmsWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

AlarmChannel AlarmsWindow::alarm(int k, double voltage) const
{
    // Filled by position, so this list must keep the order of AlarmChannel's members. The limits
    // come from m_limits and need no parsing at each call.
    return {voltage, m_limits[k].min, m_limits[k].max, alarmSoundBox(k)->isChecked(), m_toneHz[k]};
}

void AlarmsWindow::changeAlarmTone(int k)
{
    int32_t &tone = m_toneHz[k];
    // Position 4 gives (4 + 1) * 100 = 500 Hz. The reference writes straight into m_toneHz,
    // whether or not the sound is on.
    tone = alarmToneHz(toneSlider(k)->value());
    if (alarmSoundBox(k)->isChecked())
        m_platform.tone->beep(tone, TonePreviewMs);
}

void AlarmsWindow::hideWindow()
{
    // Hiding keeps the widgets and the live values, so alarm() goes on answering from them.
    hide();
}

void AlarmsWindow::applySettings(const SettingsRecord &record)
{
    showLimits(alarmSettingsFrom(record, m_main.fullScale()));
}

void AlarmsWindow::showLimits(const AlarmSettings &limits)
{
    // Each setText runs the textChanged handler when the text differs, so the limits in force are
    // those parsed back from the formatted text, not taken from the record directly.
    for (int k = 1; k <= ChannelCount; ++k) {
        minEdit(k)->setText(formatGeneral(limits[k].min));
        maxEdit(k)->setText(formatGeneral(limits[k].max));
    }
    for (int k = 1; k <= ChannelCount; ++k)
        alarmSoundBox(k)->setChecked(limits[k].enabled);
    // Enables first, so that a stored pitch plays its preview on an enabled channel.
    for (int k = 1; k <= ChannelCount; ++k)
        toneSlider(k)->setValue(limits[k].tonePosition);
}

void AlarmsWindow::gatherSettings(SettingsRecord &record) const
{
    for (int k = 1; k <= ChannelCount; ++k) {
        // Text that gives no number is saved as 0 for MIN and as 10 for MAX.
        record.AlarmMin[k] = parseFloatOr(minEdit(k)->text(), 0);
        record.AlarmMax[k] = parseFloatOr(maxEdit(k)->text(), 10);
        record.AlarmEnabled[k] = alarmSoundBox(k)->isChecked() ? 1 : 0;
        record.AlarmTonePos[k] = toneSlider(k)->value();
    }
}
