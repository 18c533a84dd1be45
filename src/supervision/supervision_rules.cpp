#include "supervision/supervision_rules.h"

#include "core/live_values.h"
#include "core/main_window_view.h"
#include "core/number_text.h"
#include "device/polling_link.h"

void switchOutputs(OutputEvaluation &evaluation, const OutputSettings &settings, LiveValues &live,
                   MainWindowView *main, PollingLink &link, const std::function<void(int)> &shown)
{
    const auto channel = [&live](int p) { return parseFloatStrict(live.voltageTexts[p]); };
    evaluation.run(settings, live.outputOn, channel, shown);
    for (int n = 1; main && n <= OutputCount; ++n)
        main->showOutputState(n, live.outputSwitchedOn(n));
    link.sendOutputLetters();
}
