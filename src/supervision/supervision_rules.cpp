#include "supervision/supervision_rules.h"

#include "core/main_window_view.h"
#include "core/measurement_state.h"
#include "core/number_text.h"
#include "device/polling_link.h"

void switchOutputs(OutputEvaluation &evaluation, const OutputSettings &settings,
                   MeasurementState &state, MainWindowView &main, PollingLink &link,
                   const std::function<void(int)> &shown)
{
    const auto channel = [&main](int p) { return parseFloatStrict(main.voltageText(p)); };
    evaluation.run(settings, state.OutputOn, channel, shown);
    for (int k = 1; k <= 6; ++k)
        main.showOutputState(k, QStringLiteral("%1 %2").arg(k).arg(state.OutputOn[k] == 1
                                                                       ? QStringLiteral("сраб.")
                                                                       : QStringLiteral("откл.")));
    link.sendOutputLetters();
}
