/*
 * Turns the two logging and polling options into table rows whose setters range-check the text and
 * store it in an EngineOptions, then hands the stored values to the engine's detail log and link.
 */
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
    // toInt() accepts surrounding spaces and a leading plus, so both are refused here; on failure
    // value keeps what it had.
    if (!ok || n < min || n > max || text.trimmed() != text || text.startsWith(u'+'))
        return false;
    value = n;
    return true;
}

} // namespace

// The setters keep a reference, so options must outlive the returned rows.
QList<OptionRow> engineOptionRows(EngineOptions &options)
{
    const auto seconds = [&options](const QString &value, QString &) {
        int n = 0;
        if (!boundedNumber(value, 1, EngineOptions::MaxLogEverySeconds, n))
            return false;
        options.logEvery = std::chrono::seconds(n);
        return true;
    };
    const auto cycle = [&options](const QString &value, QString &) {
        return boundedNumber(value, 0, EngineOptions::MaxCycleMs, options.cycleMs);
    };
    return {{QStringLiteral("--log-every"), true, seconds, {}},
            {QStringLiteral("--cycle-ms"), true, cycle, {}}};
}

void applyEngineOptions(Engine &engine, const EngineOptions &options)
{
    engine.detailLog().setRewritePeriod(options.logEvery);
    engine.link().setCycleMs(options.cycleMs);
}
