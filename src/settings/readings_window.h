#pragma once

#include "core/channel_count.h"
#include "core/one_based.h"
#include "core/readings_view.h"
#include "settings/reading_scale.h"
#include "settings/settings_section.h"

#include "widgets/colour_views.h"

#include <QWidget>
#include <array>
#include <vector>

struct SharedSettings;
struct PlatformServices;
class FullScaleSetting;
class LiveValues;
class QLabel;
class QLineEdit;
class QPushButton;

// The readings window "Показания": per channel a straight line through two
// points that turns the channel's voltage into a reading, and a unit text.
// Closing it saves every setting of the program.
class ReadingsWindow final : public QWidget,
                             public ColourView,
                             public SettingsSection,
                             public ReadingsView
{
    Q_OBJECT
public:
    // live: the voltages it maps and the readings it writes. sections: every
    // window whose fields the settings file keeps, in creation order; the
    // program fills it as it creates them.
    ReadingsWindow(SharedSettings &state, PlatformServices &platform, const FullScaleSetting &main,
                   LiveValues &live, const std::vector<SettingsSection *> &sections,
                   const std::optional<SettingsRecord> &record);

    QLabel *headingLabel;     // heading
    QPushButton *closeButton; // "ОК"
    QPushButton *applyButton; // "Применить", never shown: the apply step

    // Channel k's boxes, objectNames "Edit(5k-4)" .. "Edit(5k)" in this order.
    QLineEdit *upperVoltsEdit(int k) const { return box(k, 1); }
    QLineEdit *lowerVoltsEdit(int k) const { return box(k, 2); }
    QLineEdit *upperValueEdit(int k) const { return box(k, 3); }
    QLineEdit *lowerValueEdit(int k) const { return box(k, 4); }
    QLineEdit *unitEdit(int k) const { return box(k, 5); }
    // objectNames "Label10", "Label11", "Label15", "Label19", "Label23".
    QLabel *channelTitle(int k) const { return m_titles.at(std::size_t(k - 1)); }

    // The apply step: the live readings from the live voltage texts. The
    // acquisition tick runs it after writing those texts.
    void updateReadings() override;
    QString unitText(int k) const override;
    void closeWindow();
    // Writes the settings file from every window; raises AppError when it cannot.
    void saveSettings();
    // Channel colours and background from the shared state.
    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

    void gatherSettings(SettingsRecord &record) const override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setDefaultsAndLoad(const std::optional<SettingsRecord> &record);
    void loadSettings(const std::optional<SettingsRecord> &record);
    QLineEdit *box(int k, int field) const
    {
        return m_boxes.at(std::size_t(5 * (k - 1) + field - 1));
    }

    SharedSettings &m_state;
    PlatformServices &m_platform;
    const FullScaleSetting &m_main;
    LiveValues &m_live;
    const std::vector<SettingsSection *> &m_sections;
    std::array<QLineEdit *, 25> m_boxes{};
    std::array<QLabel *, 5> m_titles{};
    // The main window's full scale as the windows created after this one see it.
    // Each channel's line as its boxes stand.
    OneBased<ReadingScale, ChannelCount> m_scales;
};
