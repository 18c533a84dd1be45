/*
 * Tries each listed Qt catalogue on its own and installs those that load, so one found is enough
 * to return true.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installRussianTranslations(QCoreApplication &app)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    bool any = false;
    for (const char *catalogue : {"qtbase", "qtserialport"}) {
        auto *t = new QTranslator(&app);
        if (t->load(russian, QLatin1String(catalogue), QStringLiteral("_"), dir)) {
            app.installTranslator(t);
            any = true;
        } else {
            // Being a child of app, it would otherwise stay until app is destroyed.
            delete t;
        }
    }
    return any;
}
