#pragma once

#include "core/channel_count.h"
#include "core/one_based.h"

#include <cstdint>
#include <functional>

// Selector positions of the outputs' channel lists: the list position counts,
// never the text shown.
namespace Selector {
constexpr int NoneChosen = -1; // runs the rule on the voltage taken earlier
constexpr int NoChannel = 0;   // output 1..5 off; for output 6, the list is unused
inline bool namesChannel(int position)
{
    return position >= 1 && position <= ChannelCount;
}
} // namespace Selector

// Rule of one of outputs 1..5.
struct OutputRule {
    int selector = Selector::NoneChosen;
    double on = 10; // "V сраб."
    double off = 0; // "V откл."
};

// The six rules as the outputs window holds them.
struct OutputSettings {
    OneBased<OutputRule, OutputCount - 1> rules;
    // Output 6: its two lists; with both in use it follows |first − second|.
    int first6 = Selector::NoneChosen;
    int second6 = Selector::NoneChosen;
    double on6 = 10;
    double off6 = 0;
};

// Evaluates the output rules tick by tick. It keeps the voltage each rule took
// last (entries 1..5 for outputs 1..5, 6 and 7 for output 6's two lists), since
// a rule without a chosen channel goes on running on it.
class OutputEvaluation
{
public:
    // The voltage of channel 1..5; may throw, which ends the evaluation.
    using ChannelReader = std::function<double(int channel)>;

    // New state of output k = 1..5.
    int singleOutputState(int k, const OutputRule &rule, int state, const ChannelReader &channel);
    // New state of output 6.
    int sixthOutputState(int first, int second, double on, double off, int state,
                         const ChannelReader &channel);

    // Outputs 1 to 6 in order into `states`, calling `shown(k)` after output k
    // has its new state. If reading a channel throws, output k and the ones
    // after it keep their states and the exception goes on to the caller.
    void run(const OutputSettings &settings, OneBased<int32_t, OutputCount> &states,
             const ChannelReader &channel, const std::function<void(int)> &shown);

    const OneBased<double, 7> &switchVolts() const { return m_switchVolts; }

private:
    void takeVoltage(int entry, int selector, const ChannelReader &channel);

    OneBased<double, 7> m_switchVolts;
};
