// Files made by the help writer hlpc, read back.
#include "help/winhelp/help_file.h"
#include "support/test_registry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using winhelp::HelpFile;

namespace {
// Shared by source(), which writes this many topics, and by the test that checks them. The name
// topic_300 below is meant to be the first one not in the file, so it has to change with this
// count.
constexpr int TopicCount = 300;
constexpr int LongTopic = 4;

// Used both to write the long topic and to check it, so the text may depend on i alone. For i = 12
// it names input 3 (12 % 5 + 1) and channel 5 (12 % 7).
QString longParagraph(int i)
{
    return QStringLiteral("Абзац %1 длинного раздела: измерение напряжения на входе %2, "
                          "канал %3 и порог срабатывания реле.")
        .arg(i)
        .arg(i % 5 + 1)
        .arg(i % 7);
}

// A few hundred topics (a context tree of several levels), one long enough
// to run over several topic blocks, and the inline markup in the first.
QString source()
{
    QString s = QStringLiteral("# generated\n@title Справка Ortavix\n@contents topic_2\n");
    for (int i = 0; i < TopicCount; ++i) {
        // Topics 3, 7, 11 and so on get a dash and thus no context number. The others get their
        // index plus one: topic 4 has number 5, while number 4 must stay unknown to the reader.
        const QString number = i % 4 == 3 ? QStringLiteral("-") : QString::number(i + 1);
        s += QStringLiteral("@topic topic_%1 %2 Раздел номер %1\n").arg(i).arg(number);
        if (i == 0) {
            // The line break after the first line must come back as a space, and the extra blank
            // lines at the end must not make a third paragraph.
            s += QStringLiteral("Обычный **жирный** __курсив__ **__оба__** и\n"
                                "[[topic_7|ссылка **жирная**]] дальше \\*звёздочка\\*.\n\n"
                                "Второй абзац.\n\n\n");
        } else if (i == LongTopic) {
            for (int p = 0; p < 500; ++p)
                s += longParagraph(p) + QStringLiteral("\n\n");
        } else {
            // Jumps lead both ahead and back: topic 10 names 70, and topic 43 names 1, as 301 %
            // 300 is 1. The capital T differs from the declared name, so the link works only if
            // case is ignored.
            s += QStringLiteral("Текст раздела %1, см. [[Topic_%2|раздел %2]].\n\n")
                     .arg(i)
                     .arg((i * 7) % TopicCount);
        }
    }
    return s;
}

// Leaving out jump demands a run without one, so a link that spreads over its neighbours is
// caught.
void compareRun(const winhelp::TextRun &run, const QString &text, bool bold, bool italic,
                std::optional<quint32> jump = std::nullopt)
{
    QCOMPARE(run.text, text);
    QCOMPARE(run.bold, bold);
    QCOMPARE(run.italic, italic);
    QCOMPARE(run.jump, jump);
}
} // namespace

// The source is written once, and each data row compiles it anew with other options; what is read
// back must be the same for all of them.
class WinHelpCompiledTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifndef ORTAVIX_HLPC_PATH
        // A skip in initTestCase skips the other test functions of the class as well.
        QSKIP("the help writer is not part of this build");
#endif
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath("help.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source().toUtf8());
    }

    void readsWhatHlpcWrote_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // clang-format off
        QTest::newRow("3.1")                    << QStringList{"--format", "3.1"};
        // The plain rows turn both kinds of compression off and the "only" rows leave one on, so a
        // failing row points to the part that reads it wrongly. Rows with just a format take the
        // compiler's defaults.
        QTest::newRow("3.1 plain")              << QStringList{"--format", "3.1", "--lz77", "off", "--phrases", "none"};
        QTest::newRow("3.1 lz77 only")          << QStringList{"--format", "3.1", "--lz77", "on", "--phrases", "none"};
        QTest::newRow("3.1 old phrases only")   << QStringList{"--format", "3.1", "--lz77", "off", "--phrases", "old"};
        QTest::newRow("4.0")                    << QStringList{"--format", "4.0"};
        QTest::newRow("4.0 plain")              << QStringList{"--format", "4.0", "--lz77", "off", "--phrases", "none"};
        QTest::newRow("4.0 lz77 only")          << QStringList{"--format", "4.0", "--lz77", "on", "--phrases", "none"};
        QTest::newRow("4.0 hall only")          << QStringList{"--format", "4.0", "--lz77", "off", "--phrases", "hall"};
        QTest::newRow("4.0 old phrases")        << QStringList{"--format", "4.0", "--lz77", "on", "--phrases", "old"};
        QTest::newRow("4.0 old phrases only")   << QStringList{"--format", "4.0", "--lz77", "off", "--phrases", "old"};
        // clang-format on
    }
    void readsWhatHlpcWrote()
    {
#ifdef ORTAVIX_HLPC_PATH
        QFETCH(QStringList, arguments);
        const QString output = m_dir.filePath("help.hlp");
        QProcess hlpc;
        hlpc.start(ORTAVIX_HLPC_PATH,
                   arguments + QStringList{m_dir.filePath("help.txt"), "-o", output});
        QVERIFY(hlpc.waitForFinished(60000));
        QVERIFY2(hlpc.exitCode() == 0, hlpc.readAllStandardError().constData());

        const HelpFile help = HelpFile::load(output);
        QCOMPARE(help.title(), u"Справка Ortavix"_qs);
        QCOMPARE(help.topicCount(), TopicCount);
        QCOMPARE(help.contentsTopic(), 2);
        for (int i = 0; i < TopicCount; ++i) {
            QCOMPARE(help.topic(i).title, QStringLiteral("Раздел номер %1").arg(i));
            QCOMPARE(help.topicForContextName(QStringLiteral("topic_%1").arg(i)), i);
            QCOMPARE(help.topicForContextName(QStringLiteral("TOPIC_%1").arg(i)), i);
            // Numbers of topics written with a dash must give no topic at all, not a neighbouring
            // one.
            QCOMPARE(help.topicForContextNumber(quint32(i + 1)),
                     i % 4 == 3 ? std::nullopt : std::optional<int>(i));
            // These two have bodies of their own, which are checked after the loop.
            if (i == 0 || i == LongTopic)
                continue;
            const winhelp::Topic &topic = help.topic(i);
            QCOMPARE(topic.paragraphs.size(), 1);
            QCOMPARE(topic.paragraphs[0].runs.size(), 3);
            const int target = (i * 7) % TopicCount;
            // The link splits the sentence into three runs: the text before it, the link itself
            // and the full stop, with the jump on the middle one only.
            compareRun(topic.paragraphs[0].runs[0], QStringLiteral("Текст раздела %1, см. ").arg(i),
                       false, false);
            compareRun(topic.paragraphs[0].runs[1], QStringLiteral("раздел %1").arg(target), false,
                       false, HelpFile::contextHash(QStringLiteral("topic_%1").arg(target)));
            // Comparing the hash shows that the link was stored; looking it up shows that it also
            // leads to the right topic.
            QCOMPARE(help.topicForHash(*topic.paragraphs[0].runs[1].jump), target);
            compareRun(topic.paragraphs[0].runs[2], u"."_qs, false, false);
        }
        QCOMPARE(help.topicForContextName("topic_300"), std::nullopt);

        const winhelp::Topic &first = help.topic(0);
        QCOMPARE(first.paragraphs.size(), 2);
        const QList<winhelp::TextRun> &runs = first.paragraphs[0].runs;
        // A new run starts wherever bold, italic or the jump changes. The link has a bold word
        // inside, so it takes two runs, 7 and 8, with the same hash.
        QCOMPARE(runs.size(), 10);
        const quint32 seven = HelpFile::contextHash("topic_7");
        compareRun(runs[0], u"Обычный "_qs, false, false);
        compareRun(runs[1], u"жирный"_qs, true, false);
        compareRun(runs[2], u" "_qs, false, false);
        compareRun(runs[3], u"курсив"_qs, false, true);
        compareRun(runs[4], u" "_qs, false, false);
        compareRun(runs[5], u"оба"_qs, true, true);
        compareRun(runs[6], u" и "_qs, false, false);
        compareRun(runs[7], u"ссылка "_qs, false, false, seven);
        compareRun(runs[8], u"жирная"_qs, true, false, seven);
        // The escaped asterisks come back as plain characters and start no bold text.
        compareRun(runs[9], u" дальше *звёздочка*."_qs, false, false);
        QCOMPARE(help.topicForHash(seven), 7);
        // value(0) gives an empty run if the paragraph has none, so the comparison fails instead
        // of reading past the list.
        compareRun(first.paragraphs[1].runs.value(0), u"Второй абзац."_qs, false, false);

        const winhelp::Topic &longTopic = help.topic(LongTopic);
        // A paragraph lost, doubled or cut where the text passes from one topic block to the next
        // shows up in this count or in the texts below.
        QCOMPARE(longTopic.paragraphs.size(), 500);
        for (int p = 0; p < 500; ++p) {
            QCOMPARE(longTopic.paragraphs[p].runs.size(), 1);
            QCOMPARE(longTopic.paragraphs[p].runs[0].text, longParagraph(p));
        }
#endif
    }

private:
    QTemporaryDir m_dir;
};

ORTAVIX_TEST(WinHelpCompiledTest)
#include "winhelp_compiled_test.moc"
