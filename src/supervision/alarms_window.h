#pragma once

#include "settings/settings_section.h"
#include "supervision/supervision_rules.h"
#include "supervision/supervision_settings.h"
#include "widgets/colour_views.h"

#include <QWidget>
#include <array>

struct SharedSettings;
struct PlatformServices;
class FullScaleSetting;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// Alarm settings: per channel a lower and an upper limit, whether the alarm
// sounds, and the pitch of its tone. The fields are read afresh at every
// supervision tick, so an edit is in force at once, shown or not.
class AlarmsWindow final : public QWidget,
                           public SettingsSection,
                           public ColourView,
                           public AlarmLimits
{
    Q_OBJECT
public:
    AlarmsWindow(SharedSettings &state, PlatformServices &platform, const FullScaleSetting &main,
                 const std::optional<SettingsRecord> &record);

    QPushButton *closeButton; // ОК
    std::array<QLabel *, 5> channelCaptionLabels{};

    // Channel k = 1..5; objectNames "Edit<k>" (MIN), "Edit<k+5>" (MAX),
    // "CheckBox<k>", "TrackBar<k>" (tone 0..15).
    QLineEdit *minEdit(int k) const { return m_minEdits.at(std::size_t(k - 1)); }
    QLineEdit *maxEdit(int k) const { return m_maxEdits.at(std::size_t(k - 1)); }
    QCheckBox *alarmSoundBox(int k) const { return m_alarmSoundBoxes.at(std::size_t(k - 1)); }
    QSlider *toneSlider(int k) const { return m_toneSliders.at(std::size_t(k - 1)); }

    // Channel k's alarm as the fields and its tone stand now, for the given voltage text.
    AlarmChannel alarm(int k, double voltage) const override;

    // A moved track bar sets the channel's tone and, when its alarm is on, plays it.
    void changeAlarmTone(int k);
    void hideWindow();

    // Applies the alarm fields of a settings record (alarmSettingsFrom):
    // limits, then enables, then tone positions (a changed position runs
    // changeAlarmTone).
    void applySettings(const SettingsRecord &record);
    // Channel k's tone, Hz, as the track bar last set it.
    int toneHz(int k) const { return m_toneHz[k]; }
    void gatherSettings(SettingsRecord &record) const override;

    // Row captions in the channel colours, background in the background colour.
    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

private:
    void setUpFromSettings(const std::optional<SettingsRecord> &record);
    void showLimits(const AlarmSettings &limits);

    SharedSettings &m_state;
    PlatformServices &m_platform;
    const FullScaleSetting &m_main;
    std::array<QLineEdit *, 5> m_minEdits{};
    std::array<QLineEdit *, 5> m_maxEdits{};
    std::array<QCheckBox *, 5> m_alarmSoundBoxes{};
    std::array<QSlider *, 5> m_toneSliders{};
    OneBased<int32_t, ChannelCount> m_toneHz;
    // The MIN and MAX boxes' numbers, kept as they are typed.
    OneBased<AlarmLimitSettings, ChannelCount> m_limits;
};
