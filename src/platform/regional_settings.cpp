#include "platform/regional_settings.h"

QLocale regionalNumbers()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        // "ru_RU.UTF-8": the locale takes the name before the code set.
        if (!name.isEmpty()) return QLocale(name);
    }
    return QLocale::c();
}

void useRegionalNumbers()
{
    QLocale::setDefault(regionalNumbers());
}
