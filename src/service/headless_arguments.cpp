#include "service/headless_arguments.h"

#include "platform/serial_baud_rates.h"

#include <algorithm>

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

// "--name=value" or "--name value": the name as typed, for the message.
QString optionName(const QString &word)
{
    const qsizetype eq = word.indexOf(u'=');
    return eq > 0 ? word.left(eq) : word;
}

QString baudRateList()
{
    QStringList rates;
    for (int rate : kSerialBaudRates)
        rates << QString::number(rate);
    return rates.join(QStringLiteral(", "));
}

} // namespace

HeadlessArguments parseHeadlessArguments(const QStringList &args, QString *error)
{
    HeadlessArguments out;
    error->clear();
    const auto fail = [&](const QString &text) {
        *error = text;
        return out;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool valueOption = a == QLatin1String("--port") || a == QLatin1String("--dir") ||
                                 a == QLatin1String("--speed") || a == QLatin1String("--keep-days");
        if (valueOption && i + 1 >= args.size())
            return fail(QStringLiteral("у параметра %1 нет значения").arg(a));
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out.help = true;
        } else if (a == QLatin1String("--port")) {
            out.options.device = args[++i];
            if (out.options.device.isEmpty())
                return fail(QStringLiteral("у параметра --port пустое значение"));
        } else if (a == QLatin1String("--dir")) {
            out.dir = args[++i];
        } else if (a == QLatin1String("--speed")) {
            bool ok = false;
            const QString value = args[++i];
            out.options.baudRate = value.toInt(&ok);
            if (!ok || std::find(kSerialBaudRates.begin(), kSerialBaudRates.end(),
                                 out.options.baudRate) == kSerialBaudRates.end())
                return fail(QStringLiteral("--speed %1: такой скорости нет; можно %2")
                                .arg(value, baudRateList()));
        } else if (a == QLatin1String("--keep-days")) {
            bool ok = false;
            const QString value = args[++i];
            out.options.keepDays = value.toInt(&ok);
            if (!ok || out.options.keepDays < 0 || value.startsWith(u'+'))
                return fail(QStringLiteral("--keep-days %1: нужно целое число дней, 0 или больше")
                                .arg(value));
        } else if (a == QLatin1String("--emulate")) {
            out.options.emulate = true;
        } else if (QString httpFault;
                   takeHttpOption(args, i, out.http, httpFault) != HttpOptionTaken::NotOurs) {
            if (!httpFault.isEmpty())
                return fail(httpFault);
        } else if (QString mqttFault;
                   takeMqttOption(args, i, out.mqtt, mqttFault) != MqttOptionTaken::NotOurs) {
            if (!mqttFault.isEmpty())
                return fail(mqttFault);
        } else {
            const qsizetype start = i;
            switch (takeEngineOption(args, i, out.options.engine)) {
            case OptionTaken::Taken: break;
            case OptionTaken::BadValue:
                if (!a.contains(u'=') && start + 1 >= args.size())
                    return fail(QStringLiteral("у параметра %1 нет значения").arg(a));
                return fail(QStringLiteral("%1: недопустимое значение")
                                .arg(a.contains(u'=') ? a : a + u' ' + args[start + 1]));
            case OptionTaken::NotOurs:
                return fail(QStringLiteral("неизвестный параметр %1").arg(optionName(a)));
            }
        }
    }
    if (out.help)
        return out;
    // Emulation's made-up waves must never switch a real box's outputs nor
    // go into its day file.
    if (out.options.emulate && !out.options.device.isEmpty())
        return fail(QStringLiteral("--emulate и --port вместе нельзя: эмуляция не опрашивает "
                                   "прибор, и её выдуманные показания не должны переключать "
                                   "его выходы; уберите --port"));
    if (!out.options.emulate && out.options.device.isEmpty())
        return fail(QStringLiteral("не задан --port УСТРОЙСТВО"));
    if (const QString conflict = mqttOptionsConflict(out.mqtt); !conflict.isEmpty())
        return fail(conflict);
    if (const QString conflict = httpOptionsConflict(out.http); !conflict.isEmpty())
        return fail(conflict);
    return out;
}
