// Numbers take their separators from the environment the way the C library
// picks the numeric locale.

#include "core/regional_settings.h"
#include "support/test_registry.h"

#include <QTest>

class RegionalSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each row, so a row's environment does not leak
    // into the next one or into the other tests of the process. qgetenv gives a null array for an
    // unset variable and an empty one for a variable set to nothing, and cleanup() relies on that
    // difference.
    void init()
    {
        for (const char *v : kVariables)
            m_saved.append(qgetenv(v));
    }
    void cleanup()
    {
        // m_saved was filled in the order of kVariables, so one index serves both.
        for (int i = 0; i < 3; ++i) {
            if (m_saved.at(i).isNull())
                qunsetenv(kVariables[i]);
            else
                qputenv(kVariables[i], m_saved.at(i));
        }
        // Without this the next init() would append after the old entries, and index 0 to 2 would
        // still give the first row's values.
        m_saved.clear();
    }

    void separatorsFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("decimalPoint");
        QTest::addColumn<QString>("parsed"); // text that must read as 1.5

        // clang-format off
        QTest::newRow("LANG only") << "" << "" << "ru_RU.UTF-8" << "," << "1,5";
        QTest::newRow("LC_NUMERIC beats LANG") << "" << "en_US.UTF-8" << "ru_RU.UTF-8" << "." << "1.5";
        // The names here carry a modifier (@euro) or no encoding at all, and the comma of de_DE
        // must still come through.
        QTest::newRow("LC_ALL beats both") << "de_DE@euro" << "en_US" << "en_US" << "," << "1,5";
        QTest::newRow("nothing set") << "" << "" << "" << "." << "1.5";
        QTest::newRow("C") << "" << "" << "C.UTF-8" << "." << "1.5";
        // LC_ALL decides even when it asks for the plain locale: ru_RU in LANG would have given a
        // comma.
        QTest::newRow("POSIX") << "POSIX" << "" << "ru_RU" << "." << "1.5";
        // clang-format on
    }
    void separatorsFromTheEnvironment()
    {
        QFETCH(QString, all);
        QFETCH(QString, numeric);
        QFETCH(QString, lang);
        QFETCH(QString, decimalPoint);
        QFETCH(QString, parsed);
        // Listed in the order of kVariables, since the loop pairs them by index.
        const QString values[] = {all, numeric, lang};
        for (int i = 0; i < 3; ++i) {
            // An empty column means the variable is removed, not set to an empty string.
            if (values[i].isEmpty())
                qunsetenv(kVariables[i]);
            else
                qputenv(kVariables[i], values[i].toLatin1());
        }
        // Called after the loop because the answer depends on the environment at this moment.
        const QLocale locale = regionalNumbers();
        QCOMPARE(locale.decimalPoint(), decimalPoint);
        bool ok = false;
        QCOMPARE(locale.toDouble(parsed, &ok), 1.5);
        QVERIFY(ok);
    }

    void timeText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        // clang-format off
        QTest::newRow("afternoon") << ru << QTime(12, 34, 56) << "12:34:56";
        QTest::newRow("two digits each") << ru << QTime(1, 2, 3) << "01:02:03";
        QTest::newRow("midnight") << ru << QTime(0, 0, 0) << "00:00:00";
        // The separator follows the locale, while the hour is still padded to two digits: 9 is
        // written 09.
        QTest::newRow("point separator")
            << QLocale(QLocale::Finnish) << QTime(9, 5, 7) << "09.05.07";
        QTest::newRow("C locale") << QLocale::c() << QTime(23, 59, 59) << "23:59:59";
        // clang-format on
    }
    void timeText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(regionalTimeText(time, locale), text);
    }

private:
    // In falling order of precedence. init(), cleanup() and the separator test index this array,
    // so a change in its order or length has to reach all of them.
    static constexpr const char *kVariables[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    QList<QByteArray> m_saved;
};

ORTAVIX_TEST(RegionalSettingsTest)
#include "regional_settings_test.moc"
