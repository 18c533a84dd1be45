/*
 * Renders one LiveSnapshot as compact JSON or as Prometheus text, keeping no state between calls.
 * Both forms walk the inputs and outputs by their numbers from 1. They treat the unknown
 * differently: the JSON gives null and keeps old readings beside its "live" flag, while the
 * metrics give NaN for a single missing value and drop the input families altogether when the
 * readings are not live.
 */
#include "network/now_json_and_metrics.h"

#include "core/live_snapshot.h"
#include "desktop/program_version.h"
#include "network/mqtt_messages.h"
#include "platform/process_stats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// JSON has no NaN or infinity, so those become null like a missing value.
QJsonValue number(std::optional<double> value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue();
}

QByteArray sample(double value)
{
    // The text format has its own spelling for these, which number() would write as "nan" and
    // "inf".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // 17 significant digits bring a double back exactly and keep 123456789 as it is, where the
    // default six would give 1.23457e+08.
    return QByteArray::number(value, 'g', 17);
}

// A label value with the format's three escapes.
QByteArray labelValue(const QString &text)
{
    QByteArray out;
    // Going byte by byte holds for UTF-8: the bytes of a longer character are all 0x80 or above,
    // so none is taken for an escape and "°C" passes unchanged.
    for (char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Starts a family. Its samples have to follow before the next call, as the format wants a family's
// lines together. The help is written without escaping, so it must hold no backslash or line
// break.
void family(QByteArray &out, const char *name, const char *type, const char *help)
{
    out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
}

} // namespace

QByteArray nowJson(const LiveSnapshot &snapshot, const QDateTime &lastReading)
{
    QJsonArray inputs;
    for (int k = 1; k <= ChannelCount; ++k) {
        const LiveSnapshot::Input &input = snapshot.inputs[k];
        // A channel not checked yet reads "norm"; "off" is kept for an alarm that is switched off.
        const QString alarm =
            input.alarmOn ? QString::fromLatin1(alarmWord(input.alarm)) : QStringLiteral("off");
        inputs.append(QJsonObject{{"channel", k},
                                  {"volts", number(input.volts)},
                                  {"value", number(input.value)},
                                  {"unit", input.unit},
                                  {"alarm", alarm}});
    }
    QJsonArray outputs;
    for (int n = 1; n <= OutputCount; ++n)
        outputs.append(QJsonObject{{"output", n}, {"on", snapshot.outputsOn[n]}});
    const bool readingsLive = snapshot.readingsLive;
    const QDateTime &now = snapshot.time;
    // Null before the first reading. While live, last_reading is the tick's own time and
    // stale_since is null; with the last reading at 12:00:07 and the link lost, both still say
    // 12:00:07 at 12:00:30.
    const QJsonValue last =
        lastReading.isValid() ? QJsonValue(isoTimeWithOffset(lastReading)) : QJsonValue();
    const QJsonObject root{
        {"time", isoTimeWithOffset(now)},
        {"link", snapshot.linkStatus},
        {"live", readingsLive},
        {"last_reading", readingsLive ? QJsonValue(isoTimeWithOffset(now)) : last},
        {"stale_since", readingsLive ? QJsonValue() : last},
        {"inputs", inputs},
        {"outputs", outputs}};
    // QJsonObject keeps its keys sorted, so the order written above is not the order sent.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray metricsText(const LiveSnapshot &snapshot)
{
    QByteArray out;
    // A starting size, not a limit: a longer answer grows the buffer.
    out.reserve(8192);
    family(out, "ortavix_build_info", "gauge", "The program's version; always 1.");
    out += "ortavix_build_info{version=\"" + labelValue(programVersion()) + "\"} 1\n";
    family(out, "ortavix_readings_live", "gauge",
           "1 while the readings are the box's own and current, else 0.");
    out += QByteArray("ortavix_readings_live ") + (snapshot.readingsLive ? "1" : "0") + '\n';
    if (snapshot.readingsLive) {
        family(out, "ortavix_input_volts", "gauge", "Input voltage in volts.");
        // An unknown value is given as NaN, so the channel's series stays in the answer.
        for (int k = 1; k <= ChannelCount; ++k)
            out += "ortavix_input_volts{channel=\"" + QByteArray::number(k) + "\"} " +
                   sample(snapshot.inputs[k].volts.value_or(std::nan(""))) + '\n';
        family(out, "ortavix_input_value", "gauge", "Input reading in the user's units.");
        for (int k = 1; k <= ChannelCount; ++k)
            out += "ortavix_input_value{channel=\"" + QByteArray::number(k) + "\",unit=\"" +
                   labelValue(snapshot.inputs[k].unit) + "\"} " +
                   sample(snapshot.inputs[k].value.value_or(std::nan(""))) + '\n';
        // Gathered first, because the header is written only if some input has its alarm on.
        QByteArray alarms;
        for (int k = 1; k <= ChannelCount; ++k) {
            if (!snapshot.inputs[k].alarmOn)
                continue;
            const QByteArray state = alarmWord(snapshot.inputs[k].alarm);
            // One sample per state: an input at "low" gives norm 0, low 1, high 0, and one not
            // checked yet gives norm 1.
            for (const char *word : {"norm", "low", "high"})
                alarms += "ortavix_input_alarm{channel=\"" + QByteArray::number(k) + "\",state=\"" +
                          word + "\"} " + (state == word ? "1" : "0") + '\n';
        }
        if (!alarms.isEmpty()) {
            family(out, "ortavix_input_alarm", "gauge",
                   "Alarm state of an input whose alarm is on: 1 for the state it is in "
                   "(norm, low, high), 0 for the others.");
            out += alarms;
        }
    }
    // The outputs and the counters below are given whether or not the readings are live.
    family(out, "ortavix_output_on", "gauge", "Output switched on (1) or off (0).");
    for (int n = 1; n <= OutputCount; ++n)
        out += "ortavix_output_on{output=\"" + QByteArray::number(n) + "\"} " +
               (snapshot.outputsOn[n] ? "1" : "0") + '\n';
    family(out, "ortavix_replies_total", "counter", "Replies of the box stored since the start.");
    out += "ortavix_replies_total " + QByteArray::number(snapshot.replies) + '\n';
    family(out, "ortavix_late_replies_total", "counter",
           "Replies overdue since the start (\"no reply\").");
    out += "ortavix_late_replies_total " + QByteArray::number(snapshot.lateReplies) + '\n';
    family(out, "ortavix_log_lines_total", "counter",
           "Lines written to the day's detail log since the start.");
    out += "ortavix_log_lines_total " + QByteArray::number(snapshot.logLines) + '\n';
    // Where the process's figures cannot be had, these families are left out rather than given as
    // 0.
    if (const std::optional<ProcessStats> p = readProcessStats()) {
        family(out, "process_cpu_seconds_total", "counter",
               "Total user and system CPU time spent in seconds.");
        out += "process_cpu_seconds_total " + sample(p->cpuSeconds) + '\n';
        family(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
        out += "process_resident_memory_bytes " + sample(p->residentBytes) + '\n';
        family(out, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.");
        out += "process_virtual_memory_bytes " + sample(p->virtualBytes) + '\n';
        family(out, "process_start_time_seconds", "gauge",
               "Start time of the process since unix epoch in seconds.");
        out += "process_start_time_seconds " + sample(p->startTimeSeconds) + '\n';
        family(out, "process_open_fds", "gauge", "Number of open file descriptors.");
        out += "process_open_fds " + QByteArray::number(p->openFds) + '\n';
        family(out, "process_max_fds", "gauge", "Maximum number of open file descriptors.");
        out += "process_max_fds " + sample(p->maxFds) + '\n';
    }
    return out;
}
