/*
 * Works out the states of six outputs from channel voltages. For each rule in use it refreshes the
 * remembered voltage in m_switchVolts if the list names a channel, then passes the voltage, the
 * two thresholds and the previous state to switchState. The states array is thus both input and
 * result, and has to be carried from one run to the next.
 */
#include "supervision/output_evaluation.h"

#include "supervision/switching_rule.h"

#include <cmath>

void OutputEvaluation::takeVoltage(int entry, int selector, const ChannelReader &channel)
{
    // With selector -1 or 0 nothing is read and the entry keeps the voltage of an earlier call.
    if (Selector::namesChannel(selector))
        m_switchVolts[entry] = channel(selector);
}

int OutputEvaluation::singleOutputState(int k, const OutputRule &rule, int state,
                                        const ChannelReader &channel)
{
    takeVoltage(k, rule.selector, channel);
    state = switchState(m_switchVolts[k], rule.on, rule.off, state);
    // Overrides the rule's result, which was worked out on the kept voltage.
    if (rule.selector == Selector::NoChannel)
        state = 0;
    return state;
}

int OutputEvaluation::sixthOutputState(int first, int second, double on, double off, int state,
                                       const ChannelReader &channel)
{
    // Only 0 makes a list unused; -1 counts as used and runs on the kept voltage.
    const bool firstUsed = first != Selector::NoChannel;
    const bool secondUsed = second != Selector::NoChannel;
    if (firstUsed && !secondUsed) {
        takeVoltage(6, first, channel);
        return switchState(m_switchVolts[6], on, off, state);
    }
    if (!firstUsed && secondUsed) {
        takeVoltage(7, second, channel);
        return switchState(m_switchVolts[7], on, off, state);
    }
    if (firstUsed && secondUsed) {
        takeVoltage(6, first, channel);
        takeVoltage(7, second, channel);
        // Voltages 2 and 7 give a difference of 5, whichever list holds which.
        return switchState(std::fabs(m_switchVolts[6] - m_switchVolts[7]), on, off, state);
    }
    return 0;
}

void OutputEvaluation::run(const OutputSettings &settings, OneBased<int32_t, OutputCount> &states,
                           const ChannelReader &channel, const std::function<void(int)> &shown)
{
    for (int k = 1; k <= OutputCount - 1; ++k) {
        states[k] = singleOutputState(k, settings.rules[k], states[k], channel);
        shown(k);
    }
    states[OutputCount] = sixthOutputState(settings.first6, settings.second6, settings.on6,
                                           settings.off6, states[OutputCount], channel);
    shown(OutputCount);
}
