/*
 * Reads the service's command line into a HeadlessArguments and refuses combinations that cannot
 * run. parseHeadlessArguments gives readOptions a table of rows whose handlers write straight into
 * the result. What readOptions cannot accept comes back as an OptionFault, which faultText puts
 * into words. Checks that span several options wait until the whole table has been applied,
 * because the options may come in any order.
 */
#include "service/headless_arguments.h"

#include "network/common_options.h"
#include "platform/serial_baud_rates.h"

#include <algorithm>

// The defaults and ranges are plain text here, not derived from the code that applies them, so a
// change to an option has to be repeated in this string.
const char *const HeadlessUsage =
    "использование: ortavix --headless --port УСТРОЙСТВО [--dir КАТАЛОГ] [--speed БОД]\n"
    "                                  [--log-every СЕКУНДЫ] [--cycle-ms N] [--keep-days N]\n"
    "                                  [--mqtt URL ...] [--http [АДРЕС:]ПОРТ ...]\n"
    "               ortavix --headless --emulate [--dir КАТАЛОГ] [--log-every СЕКУНДЫ]\n"
    "                                  [--keep-days N] [--mqtt URL ...] [--http ...]\n"
    "  --port УСТРОЙСТВО    последовательный порт прибора, например /dev/ttyUSB0\n"
    "  --dir КАТАЛОГ        где лежат Ortavix.dat и дневные файлы (по умолчанию текущий)\n"
    "  --speed БОД          скорость порта (по умолчанию 9600)\n"
    "  --emulate            синусоиды вместо показаний прибора; порт не открывается\n"
    "  --log-every СЕКУНДЫ  переписывать дневной файл не чаще, 1..86400 (по умолчанию 60);\n"
    "                       каждая секунда между ними сразу пишется в журнал рядом с ним\n"
    "  --cycle-ms N         опрашивать пять входов не чаще раза в N мс, 0..60000\n"
    "                       (по умолчанию 100; 0 - как быстро отвечает прибор)\n"
    "  --keep-days N        хранить дневные файлы за N последних дней, сегодняшний\n"
    "                       тоже; более старые удалять (по умолчанию 0 - хранить все)\n";

const char *const HeadlessHelpLine = "  --help               эта справка\n";

namespace {

QString baudRateList()
{
    // Built from the table the --speed handler searches, so the message offers just the rates that
    // the check accepts.
    QStringList rates;
    for (int rate : kSerialBaudRates)
        rates << QString::number(rate);
    return rates.join(QStringLiteral(", "));
}

// The service's own rows; the common ones come after them.
QList<OptionRow> headlessOptionRows(HeadlessArguments &out)
{
    const auto help = [&out](const QString &, QString &) {
        out.help = true;
        return true;
    };
    const auto port = [&out](const QString &value, QString &fault) {
        out.options.device = value;
        // Refused here because an empty device is also how parseHeadlessArguments tells that
        // --port was not given. Without this test the user would get that less exact message.
        if (!value.isEmpty())
            return true;
        fault = QStringLiteral("у параметра --port пустое значение");
        return false;
    };
    const auto dir = [&out](const QString &value, QString &) {
        // Taken unchecked: runHeadlessCommand changes to the directory later and reports a failure
        // there. An empty value leaves the current directory in force.
        out.dir = value;
        return true;
    };
    const auto speed = [&out](const QString &value, QString &fault) {
        bool ok = false;
        out.options.baudRate = value.toInt(&ok);
        // A well-formed number is not enough, it has to be one of kSerialBaudRates. The value is
        // stored even when refused, so it means nothing after a fault.
        if (ok && std::find(kSerialBaudRates.begin(), kSerialBaudRates.end(),
                            out.options.baudRate) != kSerialBaudRates.end())
            return true;
        fault =
            QStringLiteral("--speed %1: такой скорости нет; можно %2").arg(value, baudRateList());
        return false;
    };
    const auto keepDays = [&out](const QString &value, QString &fault) {
        bool ok = false;
        out.options.keepDays = value.toInt(&ok);
        // toInt accepts a leading plus, so "+7" needs its own test. "-1" fails the range, while
        // "0" passes and makes the service's removeOldDayFiles delete nothing.
        if (ok && out.options.keepDays >= 0 && !value.startsWith(u'+'))
            return true;
        fault = QStringLiteral("--keep-days %1: нужно целое число дней, 0 или больше").arg(value);
        return false;
    };
    const auto emulate = [&out](const QString &, QString &) {
        out.options.emulate = true;
        return true;
    };
    // The flag tells whether the option takes a value. The handlers hold a reference to out, so
    // the rows must not outlive it.
    return {
        {QStringLiteral("--help"), false, help, {}},
        {QStringLiteral("-h"), false, help, {}},
        {QStringLiteral("--port"), true, port, {}},
        {QStringLiteral("--dir"), true, dir, {}},
        {QStringLiteral("--speed"), true, speed, {}},
        {QStringLiteral("--keep-days"), true, keepDays, {}},
        {QStringLiteral("--emulate"), false, emulate, {}},
    };
}

// A fault in the service's words where the option has none of its own.
QString faultText(const OptionFault &fault)
{
    if (!fault.text.isEmpty())
        return fault.text;
    switch (fault.kind) {
    case OptionFault::Kind::MissingValue:
        return QStringLiteral("у параметра %1 нет значения").arg(fault.name);
    case OptionFault::Kind::BadValue:
        return QStringLiteral("%1: недопустимое значение").arg(fault.typed);
    case OptionFault::Kind::Unknown:
    // These two kinds share the unknown-option text below. They are listed instead of using a
    // default, so a compiler can warn about a kind added later.
    case OptionFault::Kind::FlagWithValue: break;
    }
    return QStringLiteral("неизвестный параметр %1").arg(fault.name);
}

} // namespace

QList<OptionRow> headlessArgumentRows(HeadlessArguments &out)
{
    return headlessOptionRows(out) + commonOptionRows(out.options.engine, out.mqtt, out.http);
}

HeadlessArguments parseHeadlessArguments(const QStringList &args, QString *error)
{
    HeadlessArguments out;
    error->clear();
    // Returns a copy of what has been read so far. runHeadlessCommand looks at help before the
    // fault text, so a help flag already set wins over the fault.
    const auto fail = [&](const QString &text) {
        *error = text;
        return out;
    };
    if (const std::optional<OptionFault> fault =
            readOptions(args, headlessArgumentRows(out), UnknownWords::Refused))
        return fail(faultText(*fault));
    // Comes before the checks below, so that --help alone is not refused for lacking --port.
    if (out.help)
        return out;
    // Emulation's made-up waves must never switch a real box's outputs nor
    // go into its day file.
    if (out.options.emulate && !out.options.device.isEmpty())
        return fail(QStringLiteral("--emulate и --port вместе нельзя: эмуляция не опрашивает "
                                   "прибор, и её выдуманные показания не должны переключать "
                                   "его выходы; уберите --port"));
    // Past this test exactly one of emulation and a device name is set.
    if (!out.options.emulate && out.options.device.isEmpty())
        return fail(QStringLiteral("не задан --port УСТРОЙСТВО"));
    // The conflicts are tested in turn and the first one found is the only one reported.
    if (const QString conflict = mqttOptionsConflict(out.mqtt); !conflict.isEmpty())
        return fail(conflict);
    if (const QString conflict = httpOptionsConflict(out.http); !conflict.isEmpty())
        return fail(conflict);
    return out;
}
