/*
 * Renders the live values as two texts, a JSON object and metrics in the Prometheus text format.
 * Both walk the inputs and outputs by number from 1 and read them from the same sources, but a
 * missing value becomes null in JSON and NaN in the metrics. The helpers above them do the
 * spelling and escaping, so nothing is kept between calls.
 */
#include "network/http_live_texts.h"

#include "core/live_values.h"
#include "network/mqtt_messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

int alarmNumber(Extreme extreme)
{
    // These numbers must agree with the help text of ortavix_alarm, which explains them to the
    // reader.
    return extreme == Extreme::BelowMin ? 1 : extreme == Extreme::AboveMax ? 2 : 0;
}

QJsonValue number(std::optional<double> value)
{
    // JSON has no NaN or infinity. A default QJsonValue is null, so a missing reading and one that
    // is not finite look alike.
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue();
}

QByteArray sample(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // Seventeen significant digits bring back the same double when read: 0.1 is written as
    // 0.10000000000000001.
    return QByteArray::number(value, 'g', 17);
}

// A label value with the format's three escapes.
QByteArray labelValue(const QString &text)
{
    QByteArray out;
    // Going byte by byte is enough: in UTF-8 the bytes of a longer character are all above 127 and
    // cannot be taken for a quote, backslash or newline.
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

void family(QByteArray &out, const char *name, const char *type, const char *help)
{
    // These two lines go ahead of the family's samples, and the name must match the one the
    // samples carry.
    out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
}

} // namespace

QByteArray nowJson(const LiveValues &live, const ReadingSource &readings, const QDateTime &now,
                   const QDateTime &lastReading)
{
    QJsonArray inputs;
    // Channels count from 1 in each lookup here, so extremes[k] is read at 1 to ChannelCount and
    // not from 0.
    for (int k = 1; k <= ChannelCount; ++k)
        inputs.append(QJsonObject{{"channel", k},
                                  {"volts", number(live.volts(k))},
                                  {"value", number(readings.value(k))},
                                  {"unit", readings.unit(k)},
                                  {"alarm", QString::fromLatin1(alarmWord(live.extremes[k]))}});
    QJsonArray outputs;
    for (int n = 1; n <= OutputCount; ++n)
        outputs.append(QJsonObject{{"output", n}, {"on", live.outputSwitchedOn(n)}});
    // QJsonObject sorts its keys, so the text begins with inputs and ends with time, whatever the
    // order here. last_reading is null until there is a valid time for it.
    const QJsonObject root{{"time", now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                           {"link", live.linkStatus},
                           {"last_reading", lastReading.isValid()
                                                ? QJsonValue(lastReading.toString(
                                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                                                : QJsonValue()},
                           {"inputs", inputs},
                           {"outputs", outputs}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray metricsText(const LiveValues &live, const ReadingSource &readings,
                       const HttpCounters &counters)
{
    QByteArray out;
    // Saves regrowth while the text is put together; it is no limit.
    out.reserve(4096);
    family(out, "ortavix_input_volts", "gauge", "Input voltage in volts.");
    // An input without a voltage still gets its line, so its series does not vanish from the
    // output.
    for (int k = 1; k <= ChannelCount; ++k)
        out += "ortavix_input_volts{channel=\"" + QByteArray::number(k) + "\"} " +
               sample(live.volts(k).value_or(std::nan(""))) + '\n';
    family(out, "ortavix_input_value", "gauge", "Input reading in the user's units.");
    // The unit is a label and so part of the series' identity: changing it starts a new series. It
    // is text from outside the format, hence the escaping.
    for (int k = 1; k <= ChannelCount; ++k)
        out += "ortavix_input_value{channel=\"" + QByteArray::number(k) + "\",unit=\"" +
               labelValue(readings.unit(k)) + "\"} " +
               sample(readings.value(k).value_or(std::nan(""))) + '\n';
    family(out, "ortavix_alarm", "gauge", "Alarm state of the input: 0 norm, 1 low, 2 high.");
    for (int k = 1; k <= ChannelCount; ++k)
        out += "ortavix_alarm{channel=\"" + QByteArray::number(k) + "\"} " +
               QByteArray::number(alarmNumber(live.extremes[k])) + '\n';
    family(out, "ortavix_output_on", "gauge", "Output switched on (1) or off (0).");
    for (int n = 1; n <= OutputCount; ++n)
        out += "ortavix_output_on{output=\"" + QByteArray::number(n) + "\"} " +
               (live.outputSwitchedOn(n) ? "1" : "0") + '\n';
    family(out, "ortavix_link_up", "gauge",
           "1 while the readings are the box's own and current, else 0.");
    out += QByteArray("ortavix_link_up ") + (counters.linkUp ? "1" : "0") + '\n';
    // Prometheus takes a drop in a counter as a restart, so these totals may only grow while the
    // program runs.
    family(out, "ortavix_replies_total", "counter", "Replies of the box stored since the start.");
    out += "ortavix_replies_total " + QByteArray::number(counters.replies) + '\n';
    family(out, "ortavix_late_replies_total", "counter",
           "Replies overdue since the start (\"no reply\").");
    out += "ortavix_late_replies_total " + QByteArray::number(counters.lateReplies) + '\n';
    family(out, "ortavix_log_lines_total", "counter",
           "Lines written to the day's detail log since the start.");
    out += "ortavix_log_lines_total " + QByteArray::number(counters.logLines) + '\n';
    return out;
}
