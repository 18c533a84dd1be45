#include "engine/engine_options.h"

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
    const QString &word = args.at(i);
    QString name = word;
    QString value;
    bool hasValue = false;
    if (const qsizetype eq = word.indexOf(u'='); eq > 0) {
        name = word.left(eq);
        value = word.mid(eq + 1);
        hasValue = true;
    }
    const bool logEvery = name == QLatin1String("--log-every");
    if (!logEvery && name != QLatin1String("--cycle-ms"))
        return OptionTaken::NotOurs;
    if (!hasValue) {
        if (i + 1 >= args.size())
            return OptionTaken::BadValue;
        value = args.at(++i);
    }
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
