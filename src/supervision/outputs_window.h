#pragma once

#include "settings/settings_section.h"
#include "supervision/supervision_rules.h"
#include "widgets/colour_views.h"

#include <QWidget>
#include <array>

struct SharedSettings;
struct PlatformServices;
class LiveValues;
class MainWindowView;
class PollingLink;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Output control: per output a channel list and its switch-on and switch-off
// voltages, and the output's state. Output 6 has two lists and follows the
// difference of their channels when both are in use. The fields are read
// afresh at every evaluation, shown or not.
class OutputsWindow final : public QWidget,
                            public SettingsSection,
                            public ColourView,
                            public OutputRules
{
    Q_OBJECT
public:
    // live: the voltages the rules read and the output states they set.
    OutputsWindow(SharedSettings &state, PlatformServices &platform, MainWindowView &main,
                  LiveValues &live, PollingLink &link, const std::optional<SettingsRecord> &record);

    QPushButton *closeButton; // ОК

    // Lists 1..5 serve outputs 1..5, lists 6 and 7 the two channels of output 6;
    // objectName "ComboBox<n>".
    QComboBox *channelList(int n) const { return m_channelLists.at(std::size_t(n - 1)); }
    // Output j = 1..6: "V сраб." is "Edit<2j-1>", "V откл." is "Edit<2j>", the state "Label<10+j>".
    QLineEdit *onVoltageEdit(int output) const
    {
        return m_onVoltageEdits.at(std::size_t(output - 1));
    }
    QLineEdit *offVoltageEdit(int output) const
    {
        return m_offVoltageEdits.at(std::size_t(output - 1));
    }
    QLabel *stateLabel(int output) const { return m_stateLabels.at(std::size_t(output - 1)); }

    // The six rules as the fields hold them now.
    OutputSettings outputSettings() const;

    // Evaluates the six rules on the live voltages, shows the states here and
    // in the main window's status bar, then sends the six letters.
    // A voltage text that is not a number raises and ends the evaluation at
    // the output reading it.
    void evaluateOutputs() override;
    void hideWindow();

    // Applies the output fields of a settings record (outputSettingsFrom):
    // the voltages in the order output 1 on, output 1 off, ..., output 6 off,
    // then the seven lists; a list without a stored choice is left with
    // nothing chosen and no text.
    void applySettings(const SettingsRecord &record);
    void gatherSettings(SettingsRecord &record) const override;

    void showChannelColour(int, const QColor &) override {}
    void showBackColour(const QColor &colour) override;

    const OutputEvaluation &evaluation() const { return m_evaluation; }

private:
    void setUpFromSettings(const std::optional<SettingsRecord> &record);
    void showRules(const OutputSettings &rules);
    void showState(int output);

    SharedSettings &m_state;
    PlatformServices &m_platform;
    MainWindowView &m_main;
    LiveValues &m_live;
    PollingLink &m_link;
    OutputEvaluation m_evaluation;
    OutputSettings m_rules; // as the fields stand
    std::array<QComboBox *, 7> m_channelLists{};
    std::array<QLineEdit *, 6> m_onVoltageEdits{};
    std::array<QLineEdit *, 6> m_offVoltageEdits{};
    std::array<QLabel *, 6> m_stateLabels{};
};
