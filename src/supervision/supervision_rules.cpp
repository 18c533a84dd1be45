#include "supervision/supervision_rules.h"

#include "core/live_values.h"
#include "core/main_window_view.h"
#include "device/polling_link.h"

void switchOutputs(OutputEvaluation &evaluation, const OutputSettings &settings, LiveValues &live,
                   MainWindowView *main, PollingLink &link, const std::function<void(int)> &shown,
                   OutputsFrom from)
{
    // Relays are never switched from a value the box did not give: with the
    // port open, the rules wait until every input has been read since it
    // opened or polling started, and the outputs keep their states.
    if (link.portOpen() && !live.voltagesFresh())
        return;
    // A voltage typed that is not a number ends the evaluation (the conversion error).
    const auto channel = [&live](int p) { return live.volts[p].strictValue(); };
    if (from == OutputsFrom::LiveStates) {
        evaluation.run(settings, live.outputOn, channel, shown);
    } else {
        const OneBased<int32_t, OutputCount> kept = live.outputOn;
        live.outputOn = {};
        bool switched = false;
        const auto shownAfresh = [&switched, &shown](int k) {
            switched = true;
            shown(k);
        };
        try {
            evaluation.run(settings, live.outputOn, channel, shownAfresh);
        } catch (...) {
            // Outputs after the one that failed stay off, as at a fresh start.
            if (!switched)
                live.outputOn = kept;
            throw;
        }
    }
    for (int n = 1; main && n <= OutputCount; ++n)
        main->showOutputState(n, live.outputSwitchedOn(n));
    link.sendOutputLetters();
}
