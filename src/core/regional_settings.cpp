#include "core/regional_settings.h"

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Whatever stands between the hours and the minutes in the locale's short
// time format; a colon when the format shows none.
QString timeSeparator(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    int i = 0;
    while (i < format.size() && format[i].toLower() != QLatin1Char('h'))
        ++i;
    while (i < format.size() && format[i].toLower() == QLatin1Char('h'))
        ++i;
    QString separator;
    for (; i < format.size() && format[i] != QLatin1Char('m'); ++i) {
        if (format[i] != QLatin1Char('\''))
            separator += format[i];
    }
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

} // namespace

QLocale regionalNumbers()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        // "ru_RU.UTF-8": the locale takes the name before the code set.
        if (!name.isEmpty())
            return QLocale(name);
    }
    return QLocale::c();
}

void useRegionalNumbers()
{
    QLocale::setDefault(regionalNumbers());
}

QString regionalTimeText(const QTime &time, const QLocale &locale)
{
    const QString sep = timeSeparator(locale);
    return twoDigits(time.hour()) + sep + twoDigits(time.minute()) + sep + twoDigits(time.second());
}
