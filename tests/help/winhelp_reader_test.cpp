/*
 * Checks the help file reader by a round trip: the fixture writes known topics in several format
 * variants, HelpFile parses the bytes, and titles, runs, jumps and context lookups are compared
 * with what went in. The cases share sampleTopics(), whose topics are looked up by index, so its
 * order and special entries must match the constants and the expectations below. Context hashing
 * and LZ77 decompression are also tested alone, against values written out by hand, so those
 * checks don't depend on the fixture.
 */
#include "help/winhelp/help_file.h"
#include "help/winhelp/lz77.h"
#include "support/test_registry.h"
#include "winhelp_fixture.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace fx = winhelpfixture;
using winhelp::HelpFile;
using winhelp::HelpFileError;

// Lets QTest hold the enum in a data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(fx::Phrases)

namespace {
QByteArray cp1251(const QString &text)
{
    QStringEncoder encode("windows-1251");
    return encode(text);
}

// The count decides the depth of the context tree. With 64-byte pages, 300 entries fill 43 leaves
// of 7, then 5 index pages and a root, which makes three levels. With 2048-byte pages, 255 entries
// fit a leaf, so two leaves and a root make two. Changing it can break the level check.
constexpr int TopicCount = 300;
constexpr int BigTopic = 3;
constexpr int TableTopic = 5;
constexpr int ContentsTopic = 7;

QString topicTitle(int i)
{
    return QStringLiteral("Раздел %1").arg(i);
}

QString bigParagraph(int i)
{
    return QStringLiteral("Абзац %1: измерение напряжение канал %2 of the Ortavix, "
                          "измерение напряжение канал.")
        .arg(i)
        .arg(i % 5);
}

// Topic 0 shows every kind of run; topic 3 is long enough to run over
// several topic blocks; topic 5 is a table.
QList<fx::Topic> sampleTopics()
{
    QList<fx::Topic> topics;
    for (int i = 0; i < TopicCount; ++i) {
        fx::Topic t;
        t.name = i == 0 ? QByteArray("Contents") : "t_" + QByteArray::number(i) + ".x";
        if (i % 3 == 0)
            t.number = quint32(1000 + i);
        // Topic 0 first gets 1000 from the rule above and is then set to 1. Number 2 stays unused,
        // which the failing lookup relies on.
        if (i == 0)
            t.number = 1;
        t.title = cp1251(topicTitle(i));
        t.paragraphs.append(fx::Paragraph{
            {cp1251(QStringLiteral("Текст раздела %1: измерение напряжение канал").arg(i))}});
        topics.append(t);
    }
    fx::Topic &first = topics[0];
    // The third and fourth runs are both plain, to see that the reader joins them. The last jump
    // is hashed from an upper-case name although the topic is called t_4.x, so it also covers
    // hashing without regard to case.
    first.paragraphs = {
        {{{cp1251(u"Добро пожаловать в "_qs)},
          {"Ortavix", fx::Bold},
          {cp1251(u", см. "_qs)},
          {cp1251(u"везде: "_qs)},
          {cp1251(u"измерение"_qs), fx::Plain, fx::hash("t_2.x")},
          {cp1251(u" и "_qs)},
          {cp1251(u"курсив"_qs), fx::Italic},
          {cp1251(u" или "_qs), fx::Plain},
          {cp1251(u"оба"_qs), fx::BoldItalic, fx::hash("T_4.X")}}},
        {{{cp1251(u"Второй абзац."_qs)}}},
    };
    topics[BigTopic].paragraphs.clear();
    for (int p = 0; p < 400; ++p)
        topics[BigTopic].paragraphs.append(fx::Paragraph{{cp1251(bigParagraph(p))}});
    topics[TableTopic].asTable = true;
    topics[TableTopic].paragraphs = {{{{cp1251(u"Ячейка 1"_qs)}}},
                                     {{{cp1251(u"Ячейка "_qs)}, {"2", fx::Bold}}},
                                     {{{cp1251(u"Ячейка 3"_qs)}}}};
    return topics;
}

// A failed QCOMPARE returns from this helper only, so the calling test goes on to its next line.
void compareRun(const winhelp::TextRun &run, const QString &text, bool bold, bool italic,
                std::optional<quint32> jump)
{
    QCOMPARE(run.text, text);
    QCOMPARE(run.bold, bold);
    QCOMPARE(run.italic, italic);
    QCOMPARE(run.jump, jump);
}
} // namespace

class WinHelpReaderTest : public QObject
{
    Q_OBJECT
private slots:
    // The 3.1 rows use the newer font descriptors because these carry the character set that the
    // Cyrillic text needs. The 4.0 rows get it from a system record instead and can use the older
    // ones. Both page sizes occur with both versions.
    void readsWhatWasWritten_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("lz77");
        QTest::addColumn<fx::Phrases>("phrases");
        QTest::addColumn<bool>("newerFonts");
        QTest::addColumn<int>("contextPageSize");
        // clang-format off
        QTest::newRow("3.1 plain")              << 21 << false << fx::Phrases::None << true  << 64;
        QTest::newRow("3.1 lz77")               << 21 << true  << fx::Phrases::None << true  << 2048;
        QTest::newRow("3.1 old phrases")        << 21 << false << fx::Phrases::Old  << true  << 64;
        QTest::newRow("3.1 lz77, old phrases")  << 21 << true  << fx::Phrases::Old  << true  << 2048;
        QTest::newRow("4.0 plain")              << 33 << false << fx::Phrases::None << false << 64;
        QTest::newRow("4.0 lz77, hall")         << 33 << true  << fx::Phrases::Hall << false << 2048;
        QTest::newRow("4.0 hall")               << 33 << false << fx::Phrases::Hall << false << 64;
        QTest::newRow("4.0 lz77, old phrases")  << 33 << true  << fx::Phrases::Old  << false << 64;
        // clang-format on
    }
    void readsWhatWasWritten()
    {
        QFETCH(int, minor);
        QFETCH(bool, lz77);
        QFETCH(fx::Phrases, phrases);
        QFETCH(bool, newerFonts);
        QFETCH(int, contextPageSize);
        fx::Options options;
        options.minor = minor;
        options.lz77 = lz77;
        options.phrases = phrases;
        options.newerFonts = newerFonts;
        options.contextPageSize = contextPageSize;
        options.title = cp1251(u"Справка Ortavix"_qs);
        // Differs from topic 0, the default, so a contents record that was ignored would show up.
        options.contents = "t_7.x";
        const QList<fx::Topic> topics = sampleTopics();
        const fx::Built built = fx::build(options, topics);
        // build() returns empty bytes when a compressed piece does not fit its block.
        QVERIFY(!built.bytes.isEmpty());
        // The fixture has what the case is about: several topic blocks, and
        // a context tree of three levels where its pages are small.
        QVERIFY(qFromLittleEndian<qint32>(built.bytes.constData() + built.fileStart["|TOPIC"] - 5) >
                2 * 4096);
        // The level count follows 6 bytes of leading fields, the 16-byte structure string and five
        // more 16-bit fields: 6 + 16 + 10 = 32. The size read above lies 5 bytes before the
        // content, ahead of the last byte of the file's header.
        const int contextLevels =
            qFromLittleEndian<qint16>(built.bytes.constData() + built.fileStart["|CONTEXT"] + 32);
        QCOMPARE(contextLevels, contextPageSize == 64 ? 3 : 2);

        const HelpFile help = HelpFile::fromBytes(built.bytes);
        QCOMPARE(help.title(), u"Справка Ortavix"_qs);
        QCOMPARE(help.topicCount(), TopicCount);
        QCOMPARE(help.contentsTopic(), ContentsTopic);
        for (int i = 0; i < TopicCount; ++i) {
            QCOMPARE(help.topic(i).title, topicTitle(i));
            const QString name = QString::fromLatin1(topics[i].name);
            QCOMPARE(help.topicForContextName(name), i);
            QCOMPARE(help.topicForContextName(name.toUpper()), i);
            QCOMPARE(help.topicForHash(fx::hash(topics[i].name)), i);
            if (topics[i].number)
                QCOMPARE(help.topicForContextNumber(*topics[i].number), i);
            // These three topics have their own layout and are checked after the loop.
            if (i != 0 && i != BigTopic && i != TableTopic) {
                QCOMPARE(help.topic(i).paragraphs.size(), 1);
                QCOMPARE(help.topic(i).paragraphs[0].runs.size(), 1);
                compareRun(help.topic(i).paragraphs[0].runs[0],
                           QStringLiteral("Текст раздела %1: измерение напряжение канал").arg(i),
                           false, false, std::nullopt);
            }
        }
        QCOMPARE(help.topicForContextName("nowhere"), std::nullopt);
        QCOMPARE(help.topicForContextNumber(2), std::nullopt);

        const winhelp::Topic &first = help.topic(0);
        QCOMPARE(first.paragraphs.size(), 2);
        const QList<winhelp::TextRun> &runs = first.paragraphs[0].runs;
        // Nine runs were written, and the two plain neighbours count as one.
        QCOMPARE(runs.size(), 8);
        compareRun(runs[0], u"Добро пожаловать в "_qs, false, false, std::nullopt);
        compareRun(runs[1], u"Ortavix"_qs, true, false, std::nullopt);
        // Two plain runs in a row read as one.
        compareRun(runs[2], u", см. везде: "_qs, false, false, std::nullopt);
        compareRun(runs[3], u"измерение"_qs, false, false, fx::hash("t_2.x"));
        compareRun(runs[4], u" и "_qs, false, false, std::nullopt);
        compareRun(runs[5], u"курсив"_qs, false, true, std::nullopt);
        compareRun(runs[6], u" или "_qs, false, false, std::nullopt);
        compareRun(runs[7], u"оба"_qs, true, true, fx::hash("t_4.x"));
        QCOMPARE(help.topicForHash(*runs[7].jump), 4);
        QCOMPARE(help.topicForHash(*runs[3].jump), 2);
        compareRun(first.paragraphs[1].runs[0], u"Второй абзац."_qs, false, false, std::nullopt);

        const winhelp::Topic &big = help.topic(BigTopic);
        QCOMPARE(big.paragraphs.size(), 400);
        // value(0) gives an empty run for a paragraph without runs, so the comparison fails
        // instead of reading out of range.
        for (int p = 0; p < 400; ++p)
            QCOMPARE(big.paragraphs[p].runs.value(0).text, bigParagraph(p));

        const winhelp::Topic &table = help.topic(TableTopic);
        QCOMPARE(table.paragraphs.size(), 3);
        QCOMPARE(table.paragraphs[0].runs.value(0).text, u"Ячейка 1"_qs);
        QCOMPARE(table.paragraphs[1].runs.size(), 2);
        compareRun(table.paragraphs[1].runs[1], u"2"_qs, true, false, std::nullopt);
        QCOMPARE(table.paragraphs[2].runs.value(0).text, u"Ячейка 3"_qs);
    }

    // The record of the empty run still holds three NULs, one for each of its commands, so topics
    // 9 and 10 keep different offsets. The lookups make sure that dropping the paragraph shifts
    // neither topic.
    void emptyParagraphsDrop()
    {
        QList<fx::Topic> topics = sampleTopics();
        topics[9].paragraphs = {fx::Paragraph{{fx::Run{""}}}};
        fx::Options options;
        options.newerFonts = true;
        const HelpFile help = HelpFile::fromBytes(fx::build(options, topics).bytes);
        QCOMPARE(help.topic(9).paragraphs.size(), 0);
        QCOMPARE(help.topic(9).title, topicTitle(9));
        QCOMPARE(help.topicForContextName("t_9.x"), 9);
        QCOMPARE(help.topicForContextName("t_10.x"), 10);
    }

    // Default options name no contents topic, so the file has no contents record.
    void contentsDefaultsToTheFirstTopic()
    {
        const HelpFile help = HelpFile::fromBytes(fx::build({}, sampleTopics()).bytes);
        QCOMPARE(help.contentsTopic(), 0);
        QCOMPARE(help.topicForContextNumber(1), 0);
    }

    void withoutACharacterSetTextIsWestern()
    {
        // 3.1 with the old font descriptors says nothing of its code page.
        fx::Options options;
        options.title = "Caf\xE9";
        const HelpFile help = HelpFile::fromBytes(fx::build(options, sampleTopics()).bytes);
        QCOMPARE(help.title(), u"Café"_qs);
    }

    void contextHash_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("hash");
        // clang-format off
        QTest::newRow("empty")          << QString()       << 1u;
        QTest::newRow("one letter")     << u"A"_qs         << 0x11u;
        QTest::newRow("two letters")    << u"AB"_qs        << 0x11u * 43 + 0x12;
        QTest::newRow("no case")        << u"ab"_qs        << 0x11u * 43 + 0x12;
        // '1' adds 1 but '0' adds 10, which gives 43 + 10 = 53.
        QTest::newRow("digits")         << u"10"_qs        << 0x01u * 43 + 0x0A;
        // Table values above 0x7F count as negative bytes.
        QTest::newRow("cyrillic")       << u"А"_qs         << 0xFFFFFF90u;
        // clang-format on
    }
    void contextHash()
    {
        QFETCH(QString, name);
        QFETCH(quint32, hash);
        QCOMPARE(HelpFile::contextHash(name), hash);
    }

    void lz77_data()
    {
        // Inputs with embedded NULs are given an explicit length, as the text would otherwise end
        // at the first one. A flag byte covers eight items, so the ninth literal of the first row
        // needs a second one.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("output");
        // clang-format off
        QTest::newRow("literals")        << QByteArray("\x00" "abcdefgh" "\x00" "i", 11) << 100 << QByteArray("abcdefghi");
        // "ab", then 5 bytes from 2 back: the copy overlaps its own output.
        QTest::newRow("overlapping")     << QByteArray("\x04" "ab" "\x01\x20", 5)       << 100 << QByteArray("abababa");
        QTest::newRow("stops at limit")  << QByteArray("\x04" "ab" "\x01\x20", 5)       << 4   << QByteArray("abab");
        // 0xF000 means a length of 15 + 3 = 18 from one byte back; with the literal before it that
        // makes 19.
        QTest::newRow("longest copy")    << QByteArray("\x02" "a" "\x00\xF0", 4)        << 100 << QByteArray(19, 'a');
        // Half a reference at the end adds nothing, and the output so far is kept.
        QTest::newRow("cut reference")   << QByteArray("\x02" "a" "\x00", 3)            << 100 << QByteArray("a");
        // clang-format on
    }
    void lz77()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, limit);
        QFETCH(QByteArray, output);
        QCOMPARE(winhelp::decompressLz77(input, limit), output);
    }

    void loadsFromAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Ortavix.hlp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fx::build({}, sampleTopics()).bytes);
        // Closing writes out what is still buffered, so that load() finds the whole file.
        file.close();
        QCOMPARE(HelpFile::load(path).topicCount(), TopicCount);
        QVERIFY_THROWS_EXCEPTION(HelpFileError, HelpFile::load(dir.filePath("missing.hlp")));
    }
};

ORTAVIX_TEST(WinHelpReaderTest)
#include "winhelp_reader_test.moc"
