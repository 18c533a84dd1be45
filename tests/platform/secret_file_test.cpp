// Secrets named on the command line (the broker's password, the HTTP token):
// only a regular file no one else may read, its first line.

#include "platform/secret_file.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class SecretFileTest : public QObject
{
    Q_OBJECT
private slots:
    // The mode column holds octal permission bits. Rows that must be refused leave the password
    // empty, and that column is then not compared.
    void passwordFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("owner only")
            << QByteArray("s3cret\n") << 0600 << true << QByteArray("s3cret");
        // The line ends at CR LF, both of which are dropped, and "more" on the second line is
        // ignored. Mode 0400 shows that the owner need not have write permission.
        QTest::newRow("read-only, CR LF")
            << QByteArray("pw\r\nmore") << 0400 << true << QByteArray("pw");
        QTest::newRow("no line end") << QByteArray("pw") << 0600 << true << QByteArray("pw");
        // One read bit outside the owner's is enough to refuse the file: 040 for the group here,
        // 004 for others in the next row.
        QTest::newRow("group may read") << QByteArray("pw\n") << 0640 << false << QByteArray();
        QTest::newRow("others may read") << QByteArray("pw\n") << 0604 << false << QByteArray();
    }
    void passwordFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(bool, taken);
        QFETCH(QByteArray, password);
        QTemporaryDir dir;
        const QString path = dir.filePath("password");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Set after writing, because a file with mode 0400 could not be opened for writing by an
        // ordinary user. An explicit chmod also makes the mode independent of the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        QString error;
        const std::optional<QByteArray> read = readSecretFile(path, "--mqtt-password-file", error);
        QCOMPARE(read.has_value(), taken);
        // The optional may be dereferenced only when it holds a value, which the comparison above
        // has settled by now.
        if (taken) {
            QCOMPARE(*read, password);
        } else {
            QVERIFY2(error.startsWith("--mqtt-password-file: "), qPrintable(error));
            QVERIFY(!error.contains("pw")); // never what it holds
        }
    }

    void missingPasswordFileIsNamed()
    {
        QString error;
        QVERIFY(!readSecretFile("/nonexistent/pw", "--mqtt-password-file", error));
        QVERIFY2(error.startsWith("--mqtt-password-file: ") && error.contains("/nonexistent/pw"),
                 qPrintable(error));
        QVERIFY(!readSecretFile("/tmp", "--mqtt-password-file", error)); // a directory
    }
};

ORTAVIX_TEST(SecretFileTest)
#include "secret_file_test.moc"
