#pragma once

#include "widgets/colour_views.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

struct MeasurementState;
struct PlatformServices;
class QLabel;
class QPushButton;
class QToolButton;
class UpDown;

// Colours and line widths: the five trace widths and the seven colours. A
// chosen colour is pushed at once to every window that shows it.
class TForm5 final : public QWidget, public ColourView
{
    Q_OBJECT
public:
    // views: every window that shows the chosen colours, this one too; the
    // program fills it as it creates them.
    TForm5(MeasurementState &state, PlatformServices &platform,
           const std::vector<ColourView *> &views);

    QLabel *Label6, *Label7, *Label8, *Label9;
    std::array<QLabel *, 5> ChannelLabel{};       // Label1..Label5
    std::array<QLabel *, 5> WidthLabel{};         // Label11..Label15
    std::array<UpDown *, 5> WidthUpDown{};        // UpDown1..UpDown5
    std::array<QToolButton *, 5> ChannelButton{}; // SpeedButton1..SpeedButton5
    QToolButton *SpeedButton6, *SpeedButton7;
    QPushButton *Button1;

    void UpDownClick(int k, int position);
    void SpeedButtonChannelClick(int k);
    void SpeedButton6Click();
    void SpeedButton7Click();
    void Button1Click();

    // The colour picker, one for all seven buttons; it opens with the colour
    // last confirmed in it. Tests put a scripted one in its place.
    using ColourPicker =
        std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;
    void setColourPicker(ColourPicker picker) { m_pick = std::move(picker); }
    QColor lastPicked() const { return m_lastPicked; }

    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

signals:
    // OK was pressed: the chart is to be drawn again in the new colours.
    void redrawWanted();

private:
    void FormCreate();
    std::optional<QColor> pick();
    void pushChannelColour(int k);

    MeasurementState &m_state;
    PlatformServices &m_platform;
    const std::vector<ColourView *> &m_views;
    ColourPicker m_pick;
    QColor m_lastPicked{Qt::black};
};
