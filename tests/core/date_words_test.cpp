/*
 * Checks the Russian sentence built from a date: day, month name in the genitive, year and week
 * day in lower case. The expected texts are written out in full, so a change in spacing, case or
 * punctuation fails too.
 */
#include "core/date_words.h"
#include "support/test_registry.h"

#include <QTest>

class DateWordsTest : public QObject
{
    Q_OBJECT
private slots:
    void words_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // Every month once; the week days follow the calendar, Sunday included.
        // clang-format off
        QTest::newRow("jan") << QDate(2026, 1, 1) << "Сегодня 1 января 2026 года, четверг";
        QTest::newRow("feb") << QDate(2026, 2, 28) << "Сегодня 28 февраля 2026 года, суббота";
        QTest::newRow("mar") << QDate(2026, 3, 8) << "Сегодня 8 марта 2026 года, воскресенье";
        QTest::newRow("apr") << QDate(2026, 4, 13) << "Сегодня 13 апреля 2026 года, понедельник";
        QTest::newRow("may") << QDate(2026, 5, 9) << "Сегодня 9 мая 2026 года, суббота";
        QTest::newRow("jun") << QDate(2026, 6, 12) << "Сегодня 12 июня 2026 года, пятница";
        QTest::newRow("jul") << QDate(2026, 7, 1) << "Сегодня 1 июля 2026 года, среда";
        QTest::newRow("aug") << QDate(2026, 8, 31) << "Сегодня 31 августа 2026 года, понедельник";
        QTest::newRow("sep") << QDate(2026, 9, 1) << "Сегодня 1 сентября 2026 года, вторник";
        QTest::newRow("oct") << QDate(2026, 10, 4) << "Сегодня 4 октября 2026 года, воскресенье";
        QTest::newRow("nov") << QDate(2026, 11, 7) << "Сегодня 7 ноября 2026 года, суббота";
        QTest::newRow("dec") << QDate(2026, 12, 15) << "Сегодня 15 декабря 2026 года, вторник";
        // 2024 has a 29 February, while 2026 ends the month on the 28th, the day used above.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "Сегодня 29 февраля 2024 года, четверг";
        // clang-format on
    }
    // Taken together the rows name all seven week days, so a shifted or misspelt entry in either
    // set of names shows up here.
    void words()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(todayText(date), text);
    }
};

ORTAVIX_TEST(DateWordsTest)
#include "date_words_test.moc"
