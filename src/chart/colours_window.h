#pragma once

#include "widgets/colour_views.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

struct SharedSettings;
struct PlatformServices;
class QLabel;
class QPushButton;
class QToolButton;
class UpDown;

// Colours and line widths: the five trace widths and the seven colours. A
// chosen colour is pushed at once to every window that shows it.
class ColoursWindow final : public QWidget, public ColourView
{
    Q_OBJECT
public:
    // views: every window that shows the chosen colours, this one too; the
    // program fills it as it creates them.
    ColoursWindow(SharedSettings &state, PlatformServices &platform,
                  const std::vector<ColourView *> &views);

    QLabel *titleLabel, *titleSecondLineLabel, *backColourLabel, *gridColourLabel;
    std::array<QLabel *, 5> channelLabels{};             // objectNames "Label1".."Label5"
    std::array<QLabel *, 5> widthLabels{};               // objectNames "Label11".."Label15"
    std::array<UpDown *, 5> widthUpDowns{};              // objectNames "UpDown1".."UpDown5"
    std::array<QToolButton *, 5> channelColourButtons{}; // SpeedButton1..SpeedButton5
    QToolButton *backColourButton, *gridColourButton;
    QPushButton *confirmButton;

    void setLineWidth(int k, int position);
    void chooseChannelColour(int k);
    void chooseBackColour();
    void chooseGridColour();
    void acceptColours();

    // The colour picker, one for all seven buttons; it opens with the colour
    // last confirmed in it. Tests put a scripted one in its place.
    using ColourPicker =
        std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;
    void setColourPicker(ColourPicker picker) { m_pickColour = std::move(picker); }
    QColor lastPicked() const { return m_lastPicked; }

    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

signals:
    // OK was pressed: the chart is to be drawn again in the new colours.
    void redrawWanted();

private:
    void placeAndShowColours();
    std::optional<QColor> pickColour();
    void pushChannelColour(int k);

    SharedSettings &m_state;
    PlatformServices &m_platform;
    const std::vector<ColourView *> &m_views;
    ColourPicker m_pickColour;
    QColor m_lastPicked{Qt::black};
};
