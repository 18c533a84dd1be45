#pragma once

#include "settings/settings_section.h"

#include "widgets/colour_views.h"

#include <QWidget>
#include <array>

struct SharedSettings;
struct PlatformServices;
class FullScaleSetting;
class QLabel;
class QPushButton;
class UpDown;

// The offsets dialog "Смещения": one up-down per channel that sets the
// channel's offset in steps, and the offset in volts beside it.
class OffsetsWindow final : public QWidget, public ColourView, public SettingsSection
{
    Q_OBJECT
public:
    OffsetsWindow(SharedSettings &state, PlatformServices &platform, const FullScaleSetting &main,
                  const std::optional<SettingsRecord> &record);

    static constexpr int OffsetLimit = 100;

    QPushButton *closeButton;

    // Row k (1..5).
    QLabel *channelLabel(int k) const { return m_channelLabels.at(std::size_t(k - 1)); }
    UpDown *offsetUpDown(int k) const { return m_offsetUpDowns.at(std::size_t(k - 1)); }
    QLabel *offsetVoltsLabel(int k) const { return m_offsetVoltsLabels.at(std::size_t(k - 1)); }

    // The up-down arrow of row k moved the position.
    void changeOffset(int k);
    void closeWindow();
    // Channel colours and background from the shared state.
    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

    void gatherSettings(SettingsRecord &record) const override;

private:
    void placeColourAndLoad(const std::optional<SettingsRecord> &record);
    void loadSettings(const std::optional<SettingsRecord> &record);

    SharedSettings &m_state;
    PlatformServices &m_platform;
    const FullScaleSetting &m_main;
    std::array<QLabel *, 5> m_channelLabels{};
    std::array<UpDown *, 5> m_offsetUpDowns{};
    std::array<QLabel *, 5> m_offsetVoltsLabels{};
};
