#include "engine/engine_options.h"

#include "core/option_word.h"
#include "daylog/detail_log.h"
#include "device/polling_link.h"
#include "engine/engine.h"

namespace {

// A whole number in min..max, nothing else.
bool boundedNumber(const QString &text, int min, int max, int &value)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max || text.trimmed() != text || text.startsWith(u'+'))
        return false;
    value = n;
    return true;
}

} // namespace

OptionTaken takeEngineOption(const QStringList &args, qsizetype &i, EngineOptions &options)
{
    OptionWord word = optionWordAt(args, i);
    const QString &name = word.name;
    const QString &value = word.value;
    const bool logEvery = name == QLatin1String("--log-every");
    if (!logEvery && name != QLatin1String("--cycle-ms"))
        return OptionTaken::NotOurs;
    if (!takeOptionValue(args, i, word))
        return OptionTaken::BadValue;
    int n = 0;
    if (logEvery) {
        if (!boundedNumber(value, 1, EngineOptions::MaxLogEverySeconds, n))
            return OptionTaken::BadValue;
        options.logEvery = std::chrono::seconds(n);
    } else {
        if (!boundedNumber(value, 0, EngineOptions::MaxCycleMs, n))
            return OptionTaken::BadValue;
        options.cycleMs = n;
    }
    return OptionTaken::Taken;
}

void applyEngineOptions(Engine &engine, const EngineOptions &options)
{
    engine.detailLog().setRewritePeriod(options.logEvery);
    engine.link().setCycleMs(options.cycleMs);
}
