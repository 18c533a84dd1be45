// The service's lines carry the system's error texts in Russian.

#include "platform/system_error_text.h"
#include "support/test_registry.h"

#include <QTest>
#include <cerrno>

// Checks both ways in: withRussianErrorTexts() replaces known English texts inside a whole line,
// russianErrorText() gives the text for an errno number.
class SystemErrorTextTest : public QObject
{
    Q_OBJECT
private slots:
    void englishTextsPutInRussian_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("russian");
        QTest::newRow("a missing file") << "Cannot open /x: No such file or directory"
                                        << "Cannot open /x: Нет такого файла или каталога";
        // The shorter text is the beginning of this one. Replaced first, it would leave "Нет
        // такого устройства or address", so the longer match has to win.
        QTest::newRow("the longer of two alike") << "ttyS3 (No such device or address)"
                                                 << "ttyS3 (Нет такого устройства или адреса)";
        QTest::newRow("the shorter of them") << "No such device"
                                             << "Нет такого устройства";
        // Both texts must be replaced while the "; " between them stays.
        QTest::newRow("two in one line") << "Permission denied; No space left on device"
                                         << "Отказано в доступе; На устройстве не осталось места";
        // A line without a known English text comes back unchanged.
        QTest::newRow("none") << "порт открыт, 9600 бод"
                              << "порт открыт, 9600 бод";
    }
    void englishTextsPutInRussian()
    {
        QFETCH(QString, line);
        QFETCH(QString, russian);
        QCOMPARE(withRussianErrorTexts(line), russian);
    }

    void byNumber()
    {
        QCOMPARE(russianErrorText(EBUSY), QStringLiteral("Устройство или ресурс занято"));
    }
};

ORTAVIX_TEST(SystemErrorTextTest)
#include "system_error_text_test.moc"
