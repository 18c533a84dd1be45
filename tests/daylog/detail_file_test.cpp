#include "daylog/cp1251_lines.h"
#include "daylog/detail_file.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class DetailFileTest : public QObject
{
    Q_OBJECT
private slots:
    // Edits of a step that ended before its save are not the file's lines;
    // the next load must not keep them, or the next save writes them.
    void loadDropsEditsNoSaveWasTriedFor_data()
    {
        QTest::addColumn<int>("edit");
        // clang-format off
        QTest::newRow("line replaced") << 0;
        QTest::newRow("line inserted") << 1;
        QTest::newRow("all replaced") << 2;
        // clang-format on
    }
    void loadDropsEditsNoSaveWasTriedFor()
    {
        QFETCH(int, edit);
        QTemporaryDir dir;
        const QString path = dir.filePath("day.txt");
        const QStringList onDisk{"первая", "вторая", "третья"};
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(encodeCrLfLines(onDisk));
        }
        QStringList lines;
        DetailFile file(lines);
        QString error;
        QVERIFY(file.load(path, error));
        switch (edit) {
        case 0: file.setLine(1, "чужая"); break;
        case 1: file.insertLine(0, "чужая"); break;
        case 2: file.replaceAll({"чужая"}); break;
        }
        QVERIFY(file.load(path, error));
        QCOMPARE(lines, onDisk);
    }
};

ORTAVIX_TEST(DetailFileTest)
#include "detail_file_test.moc"
