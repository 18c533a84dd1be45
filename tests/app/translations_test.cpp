/*
 * Installs the Russian translations into the running application, then looks up two button texts
 * by context and source text. The installation comes first because translate() returns the English
 * source when nothing matches.
 */
#include "app/translations.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QTest>

class TranslationsTest : public QObject
{
    Q_OBJECT
private slots:
    // The standard dialogs' buttons speak Russian once Qt's catalogue is loaded.
    void standardTextsAreRussian()
    {
        QVERIFY(installRussianTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QString("Открыть"));
    }
};

ORTAVIX_TEST(TranslationsTest)
#include "translations_test.moc"
