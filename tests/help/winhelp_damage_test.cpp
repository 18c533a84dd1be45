/*
 * Damages help files built in memory and checks how HelpFile::fromBytes copes with them. base()
 * builds a valid file of one of two kinds, and a Damage function, given a copy of the bytes and
 * the fixture's record of where the internal files start, changes sizes, offsets or tree pages in
 * it. The named cases must end in a HelpFileError, while the sweep over the whole file accepts a
 * result as well. The patches depend on the layout the fixture writes, so a change to its options
 * or topics can move the bytes they aim at.
 */
#include "help/winhelp/help_file.h"
#include "support/test_registry.h"
#include "winhelp_fixture.h"

#include <QTest>
#include <QtEndian>
#include <functional>

namespace fx = winhelpfixture;
using winhelp::HelpFile;
using winhelp::HelpFileError;

namespace {
using Damage = std::function<void(QByteArray &bytes, const fx::Built &built)>;

// Plain31 is built without asking for LZ77, so the links in |TOPIC can be patched at fixed
// offsets; in Compressed40 they lie inside compressed data.
enum class Base { Compressed40, Plain31 };

QList<fx::Topic> topics()
{
    QList<fx::Topic> out;
    for (int i = 0; i < 60; ++i) {
        fx::Topic t;
        t.name = "t" + QByteArray::number(i);
        t.number = quint32(i);
        t.title = "Topic " + QByteArray::number(i);
        for (int p = 0; p < 3; ++p)
            t.paragraphs.append(fx::Paragraph{
                {{"Text of the measurement of the Ortavix of the box " + QByteArray::number(p)},
                 {"bold", fx::Bold, fx::hash("t1")}}});
        out.append(t);
    }
    return out;
}

fx::Built base(Base kind)
{
    fx::Options options;
    // Pages this small spread the 60 context entries over several leaves with an index page above
    // them, which the loop cases need.
    options.contextPageSize = 64;
    if (kind == Base::Compressed40) {
        options.minor = 33;
        options.lz77 = true;
        options.phrases = fx::Phrases::Hall;
    } else {
        options.phrases = fx::Phrases::Old;
    }
    return fx::build(options, topics());
}

// Overwrites four bytes in place, low byte first, and leaves the length as it is; the caller must
// see to it that all four lie inside the array.
void set32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}
void set16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}
// The name must be one that the chosen kind contains: |Phrases goes with Plain31, |PhrIndex and
// |PhrImage with Compressed40.
qsizetype start(const fx::Built &built, const char *file)
{
    return built.fileStart.value(file);
}
// An internal file that claims fewer bytes than it has.
Damage shorten(const char *file, int used)
{
    // The used size is a four-byte field followed by one flag byte, so it begins 5 bytes before
    // the contents. Only the claim changes; the bytes themselves stay.
    return [file, used](QByteArray &bytes, const fx::Built &built) {
        set32(bytes, start(built, file) - 5, quint32(used));
    };
}
Damage shortenToHalf(const char *file)
{
    return [file](QByteArray &bytes, const fx::Built &built) {
        const qsizetype at = start(built, file) - 5;
        set32(bytes, at, qFromLittleEndian<quint32>(bytes.constData() + at) / 2);
    };
}
// A file cut short, its header telling the new size.
Damage cutAt(std::function<qsizetype(const fx::Built &)> where)
{
    // The header holds the file size at offset 12. Setting it to the new length keeps a plain size
    // check from ending the case early, so the reader gets as far as the missing data. A cut below
    // 16 bytes, such as the one at 10, has no whole field left to set.
    return [where](QByteArray &bytes, const fx::Built &built) {
        bytes.truncate(where(built));
        if (bytes.size() >= 16)
            set32(bytes, 12, quint32(bytes.size()));
    };
}
// |CONTEXT's header and pages: leaves come first, the root last.
constexpr int TreeHeader = 38;
// Must equal the contextPageSize set in base(). Page n starts at TreeHeader + n * 64 within
// |CONTEXT, so the second leaf is at 102.
constexpr int ContextPage = 64;
} // namespace

// Needed to keep these types in test data columns; the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Base)
Q_DECLARE_METATYPE(Damage)

class WinHelpDamageTest : public QObject
{
    Q_OBJECT
private slots:
    // The damage cases prove something only if the untouched files load; otherwise they would get
    // their error for another reason.
    void basesAreSound()
    {
        for (Base kind : {Base::Compressed40, Base::Plain31}) {
            const fx::Built built = base(kind);
            QVERIFY(!built.bytes.isEmpty());
            QCOMPARE(HelpFile::fromBytes(built.bytes).topicCount(), 60);
        }
    }

    void damagedFileIsAnError_data()
    {
        QTest::addColumn<Base>("kind");
        QTest::addColumn<Damage>("damage");
        const Base z = Base::Compressed40;
        const Base p = Base::Plain31;
        // clang-format off
        QTest::newRow("empty")                 << z << Damage([](QByteArray &b, const fx::Built &) { b.clear(); });
        QTest::newRow("wrong magic")           << z << Damage([](QByteArray &b, const fx::Built &) { b[1] = 0; });
        QTest::newRow("cut in the header")     << z << cutAt([](const fx::Built &) { return 10; });
        // Unlike cutAt, this leaves the size in the header as it was, so the header and the real
        // length disagree by one byte.
        QTest::newRow("cut before the end")    << z << Damage([](QByteArray &b, const fx::Built &) { b.chop(1); });
        QTest::newRow("cut in the directory")  << z << cutAt([](const fx::Built &b) { return b.directoryStart + 20; });
        QTest::newRow("cut in |TOPIC")         << z << cutAt([](const fx::Built &b) { return start(b, "|TOPIC") + 100; });
        QTest::newRow("directory past the end")<< z << Damage([](QByteArray &b, const fx::Built &) { set32(b, 4, quint32(b.size() + 100)); });
        QTest::newRow("file past the end")     << z << Damage([](QByteArray &b, const fx::Built &x) {
            // The first directory entry's offset, behind its name.
            const qsizetype leaf = x.directoryStart + TreeHeader + 8;
            // The two leaf terms cancel out, which leaves the byte after the zero that ends the
            // first name.
            set32(b, leaf + b.indexOf('\0', leaf) - leaf + 1, 0x7FFFFFF0); });
        // Three bytes do not even hold the 38-byte tree header; the next case keeps the header but
        // loses pages.
        QTest::newRow("|CONTEXT cut")          << z << shorten("|CONTEXT", 3);
        QTest::newRow("|CONTEXT half")         << z << shortenToHalf("|CONTEXT");
        // The first entry's offset takes bytes 6 to 9, so a size of 9 ends one byte short of it.
        QTest::newRow("|CTXOMAP cut")          << z << shorten("|CTXOMAP", 9);
        QTest::newRow("|FONT cut")             << z << shorten("|FONT", 10);
        QTest::newRow("|PhrImage cut")         << z << shorten("|PhrImage", 10);
        QTest::newRow("|PhrIndex cut")         << z << shorten("|PhrIndex", 30);
        QTest::newRow("|SYSTEM cut")           << z << shorten("|SYSTEM", 3);
        QTest::newRow("|SYSTEM record cut")    << z << shorten("|SYSTEM", 15);
        QTest::newRow("|TOPIC cut")            << z << shorten("|TOPIC", 3);
        QTest::newRow("|TOPIC half")           << z << shortenToHalf("|TOPIC");
        QTest::newRow("|Phrases cut")          << p << shorten("|Phrases", 9);
        QTest::newRow("|TOPIC half, plain")    << p << shortenToHalf("|TOPIC");
        QTest::newRow("|SYSTEM magic")         << z << Damage([](QByteArray &b, const fx::Built &x) { b[start(x, "|SYSTEM")] = 0; });
        QTest::newRow("|SYSTEM version")       << z << Damage([](QByteArray &b, const fx::Built &x) { set16(b, start(x, "|SYSTEM") + 2, 3); });
        QTest::newRow("tree magic")            << z << Damage([](QByteArray &b, const fx::Built &x) { b[start(x, "|CONTEXT")] = 0; });
        QTest::newRow("tree too deep")         << z << Damage([](QByteArray &b, const fx::Built &x) { set16(b, start(x, "|CONTEXT") + 32, 200); });
        QTest::newRow("leaf chain loops")      << z << Damage([](QByteArray &b, const fx::Built &x) {
            // Offset 6 of a leaf page is the number of the next leaf. The second leaf now leads
            // back to page 0, so following the chain would never end.
            set16(b, start(x, "|CONTEXT") + TreeHeader + ContextPage + 6, 0); });
        QTest::newRow("leaf chain to itself")  << z << Damage([](QByteArray &b, const fx::Built &x) {
            set16(b, start(x, "|CONTEXT") + TreeHeader + 6, 0); });
        QTest::newRow("index page loops")      << z << Damage([](QByteArray &b, const fx::Built &x) {
            const qsizetype tree = start(x, "|CONTEXT");
            // Offset 26 of the tree header is the root page, and offset 4 of an index page is its
            // first child. The root becomes its own child, so going down never reaches a leaf.
            const quint16 root = qFromLittleEndian<quint16>(b.constData() + tree + 26);
            set16(b, tree + TreeHeader + root * ContextPage + 4, root); });
        QTest::newRow("page past the tree")    << z << Damage([](QByteArray &b, const fx::Built &x) {
            set16(b, start(x, "|CONTEXT") + 26, 30000); });
        QTest::newRow("entry count wrong")     << z << Damage([](QByteArray &b, const fx::Built &x) {
            // The tree holds 60 entries, so a total of 5 contradicts its leaves.
            set32(b, start(x, "|CONTEXT") + 34, 5); });
        QTest::newRow("phrase out of range")   << z << Damage([](QByteArray &b, const fx::Built &x) {
            set32(b, start(x, "|PhrIndex") + 4, 1); });
        QTest::newRow("old phrase table")      << p << Damage([](QByteArray &b, const fx::Built &x) {
            set16(b, start(x, "|Phrases"), 2); });
        QTest::newRow("LZ77 before the start") << z << Damage([](QByteArray &b, const fx::Built &x) {
            // The compressed data starts after the 12-byte block header. The lowest bit of the
            // first byte marks the first item as a back reference, and the next two ask for a copy
            // from 65 bytes back when nothing has been written yet.
            const qsizetype data = start(x, "|TOPIC") + 12;
            b[data] = 1; b[data + 1] = char(0x40); b[data + 2] = 0; });
        QTest::newRow("font out of range")     << z << Damage([](QByteArray &b, const fx::Built &x) { set16(b, start(x, "|FONT") + 2, 1); });
        QTest::newRow("context past |TOPIC")   << z << Damage([](QByteArray &b, const fx::Built &x) { set32(b, start(x, "|CTXOMAP") + 6, 0x7FFF0000); });
        // Positions in |TOPIC count the block header, so the first link is at 12. Its next-link
        // field, 12 bytes into the link, now names the link itself.
        QTest::newRow("link to itself")        << p << Damage([](QByteArray &b, const fx::Built &x) { set32(b, start(x, "|TOPIC") + 12 + 12, 12); });
        QTest::newRow("link backwards")        << p << Damage([](QByteArray &b, const fx::Built &x) {
            const qsizetype link = start(x, "|TOPIC") + 12;
            const quint32 next = qFromLittleEndian<quint32>(b.constData() + link + 12);
            set32(b, link + 12 - 12 + next, next); // the second link's NextBlock
            set32(b, link + 12 + (next - 12) - 0, next); });
        QTest::newRow("link size huge")        << p << Damage([](QByteArray &b, const fx::Built &x) { set32(b, start(x, "|TOPIC") + 12, 0x7FFFFFFF); });
        // This length covers the link's own 21-byte header, so 3 is impossible.
        QTest::newRow("link data1 too small")  << p << Damage([](QByteArray &b, const fx::Built &x) { set32(b, start(x, "|TOPIC") + 12 + 16, 3); });
        QTest::newRow("unknown command")       << p << Damage([](QByteArray &b, const fx::Built &x) {
            // The second link is the first text record; its first command follows
            // the sizes and the paragraph info (11 bytes in the fixture).
            const qsizetype link = start(x, "|TOPIC") + 12;
            const quint32 next = qFromLittleEndian<quint32>(b.constData() + link + 12);
            // A next position includes the block header, so 12 is taken off: a value of 112 puts
            // the second link 100 bytes after the first.
            const qsizetype text = link + (next - 12);
            b[text + 21 + 5 + 11] = char(0x99); });
        // clang-format on
    }
    void damagedFileIsAnError()
    {
        QFETCH(Base, kind);
        QFETCH(Damage, damage);
        const fx::Built built = base(kind);
        QByteArray bytes = built.bytes;
        // Only the copy is changed; built still tells where things were in the sound file.
        damage(bytes, built);
        try {
            HelpFile::fromBytes(bytes);
            QFAIL("no error");
        } catch (const HelpFileError &e) {
            const QString text = QString::fromUtf8(e.what());
            // The message must be the reader's own Russian text, and an exception of another type
            // is not caught here and fails the test.
            QVERIFY2(text.contains(u"справки"_qs), e.what());
        }
    }

    // Cuts and flipped bytes all over the file end in a result or an error,
    // never in a crash (run under the sanitizers to see reads out of range).
    void anyDamageIsHandled_data()
    {
        QTest::addColumn<Base>("kind");
        QTest::newRow("compressed 4.0") << Base::Compressed40;
        QTest::newRow("plain 3.1") << Base::Plain31;
    }
    void anyDamageIsHandled()
    {
        QFETCH(Base, kind);
        const QByteArray good = base(kind).bytes;
        // Only HelpFileError is swallowed; any other exception still fails the test.
        const auto survives = [](const QByteArray &bytes) {
            try {
                HelpFile::fromBytes(bytes);
            } catch (const HelpFileError &) {
            }
        };
        // The odd step puts the cuts at both even and odd offsets. The first cut leaves an empty
        // file, and from the next one, at 37, the size field is there to be corrected.
        for (qsizetype cut = 0; cut < good.size(); cut += 37) {
            QByteArray bytes = good.left(cut);
            if (cut >= 16)
                set32(bytes, 12, quint32(cut));
            survives(bytes);
        }
        // Each round starts from the sound bytes, so just one byte is wrong at a time. The mask is
        // not zero, so the byte really changes.
        for (qsizetype at = 0; at < good.size(); at += 13) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ 0xA5);
            survives(bytes);
        }
    }
};

ORTAVIX_TEST(WinHelpDamageTest)
#include "winhelp_damage_test.moc"
