#pragma once

#include "core/input_switches.h"
#include "settings/input_assignment.h"
#include "widgets/colour_views.h"

#include <QWidget>
#include <array>

struct SharedSettings;
struct PlatformServices;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The input dialog "Выбор входов и каналов": a switch per input, and per
// input a row of five buttons that picks the channel caption it shows. The
// captions are only shown here; input k's data always goes to channel k.
class InputsWindow final : public QWidget, public ColourView, public InputSwitches
{
    Q_OBJECT
public:
    InputsWindow(SharedSettings &state, PlatformServices &platform);

    static constexpr int ToneMs = 50;
    static constexpr int ToneFrequencies = 3000; // 0..2999 Hz

    QPushButton *closeButton;

    // Input k's switch; the acquisition tick reads it.
    QCheckBox *inputSwitch(int k) const { return m_switches.at(std::size_t(k - 1)); }
    bool inputOn(int k) const override;
    // Row r, column c (objectName "RadioButton<5(r-1)+c>").
    QRadioButton *captionButton(int row, int column) const
    {
        return m_captionButtons.at(std::size_t(5 * (row - 1) + column - 1));
    }
    // The frame around row r's caption buttons.
    QGroupBox *rowGroup(int row) const { return m_rowGroups.at(std::size_t(row - 1)); }
    QLabel *rowCaption(int row) const { return m_captions.at(std::size_t(row - 1)); }

    // The user selected column c of row r.
    void selectCaption(int row, int column);
    void closeWindow();
    // Caption colours and background from the shared state.
    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

private:
    void placeAndColour();

    SharedSettings &m_state;
    PlatformServices &m_platform;
    InputAssignment m_assignment;
    std::array<QCheckBox *, 5> m_switches{};
    std::array<QGroupBox *, 5> m_rowGroups{};
    std::array<QRadioButton *, 25> m_captionButtons{};
    std::array<QLabel *, 5> m_captions{};
};
