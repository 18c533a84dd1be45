// The help compiler: source errors, and the byte structure of its files read
// back by a small decoder written from the format description.
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

namespace {

// Reads two bytes at any alignment with no range check, so the caller must know that at + 2 lies
// within the array.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// The same two bytes taken as signed, so 0xFFFF reads as -1, the value that ends the leaf chain in
// BTree::leafEntries.
qint16 s16(const QByteArray &b, qsizetype at)
{
    return qint16(u16(b, at));
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
// The copy stops at the first NUL. QByteArray keeps a terminator behind its data, so a string
// without its own NUL ends with the array.
QByteArray stringZ(const QByteArray &b, qsizetype at)
{
    return QByteArray(b.constData() + at);
}

// The data of the first |SYSTEM record of a type.
QByteArray systemRecord(const QByteArray &system, int type)
{
    // Records start at offset 12 as a 16-bit type, a 16-bit data length and the data. The step is
    // 4 plus that length: a record at 12 with 6 data bytes puts the next one at 22. The condition
    // keeps the four header bytes inside the array.
    for (qsizetype at = 12; at + 4 <= system.size(); at += 4 + u16(system, at + 2))
        if (u16(system, at) == type)
            return system.mid(at + 4, u16(system, at + 2));
    // An empty result stands both for a type that was not found and for a record without data.
    return {};
}

// LZ77 as the description gives it: a flag byte per eight items, low bit
// first; a set bit is a word of 12-bit distance-1 and 4-bit length-3.
QByteArray lz77Expand(const QByteArray &in, qsizetype limit, int *references)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < in.size() && out.size() < limit) {
        const quint8 flags = quint8(in[at++]);
        // The input may end before the eight flag bits are used up, so both sizes are tested again
        // for every item.
        for (int bit = 0; bit < 8 && at < in.size() && out.size() < limit; ++bit) {
            if (!(flags & (1 << bit))) {
                out += in[at++];
                continue;
            }
            if (at + 2 > in.size())
                return {};
            const quint16 word = u16(in, at);
            at += 2;
            // The low 12 bits hold distance minus one. For word 0x1004 the copy starts 5 bytes
            // before the end of the output and takes 1 + 3 = 4 bytes.
            const qsizetype from = out.size() - (word & 0x0FFF) - 1;
            if (from < 0)
                return {}; // before the start of the block
            // Copying byte by byte lets a reference overlap its own output: with distance 1 and
            // length 3 the last byte is repeated three times. A block copy would read bytes that
            // do not exist yet.
            for (int i = 0; i < (word >> 12) + 3; ++i)
                out += out[from + i];
            ++*references;
        }
    }
    // The limit is tested before an item and not inside a copy, so a reference of up to 18 bytes
    // can overshoot it by as many as 17. The excess is cut here.
    return out.left(limit);
}

// A B+ tree's leaf entries in order; `entrySize` tells how long the entry
// at an offset is.
struct BTree {
    QByteArray bytes;
    int pageSize = 0;
    int root = 0;
    int levels = 0;
    quint32 entryCount = 0;

    // Takes the header fields from fixed offsets without checking them, so the file must hold at
    // least its 38-byte header.
    explicit BTree(const QByteArray &file) : bytes(file)
    {
        pageSize = u16(file, 4);
        root = s16(file, 26);
        levels = s16(file, 32);
        entryCount = u32(file, 34);
    }
    // Pages follow the 38-byte header directly and are numbered from 0. With 2048-byte pages, page
    // 2 starts at 38 + 4096 = 4134.
    qsizetype page(int number) const { return 38 + qsizetype(number) * pageSize; }

    template <typename EntrySize> QList<QByteArray> leafEntries(EntrySize entrySize) const
    {
        // Takes the first child, at offset 4 of an index page, once for each level above the
        // leaves. That ends at the leftmost leaf; a tree of one level has its root as the leaf and
        // skips the loop.
        int number = root;
        for (int level = 1; level < levels; ++level)
            number = s16(bytes, page(number) + 4);
        QList<QByteArray> entries;
        // From the leftmost leaf on, the next-leaf number at offset 6 leads through the chain
        // until it is -1. The index pages play no part here, so a search through them needs its
        // own test.
        while (number != -1) {
            const qsizetype start = page(number);
            qsizetype at = start + 8;
            for (int i = 0; i < s16(bytes, start + 2); ++i) {
                const qsizetype size = entrySize(bytes, at);
                entries << bytes.mid(at, size);
                at += size;
            }
            // The first word of a leaf must equal the space behind its entries. Three 8-byte
            // entries in a 2048-byte page use 8 + 24 = 32 bytes, so the word must be 2016. On a
            // mismatch the list comes back empty, which makes the callers' comparisons fail.
            if (u16(bytes, start) != pageSize - (at - start))
                return {}; // Unused disagrees with the entries
            number = s16(bytes, start + 6);
        }
        return entries;
    }
};

// The internal files of a help file, by name.
QMap<QByteArray, QByteArray> internalFiles(const QByteArray &help)
{
    QMap<QByteArray, QByteArray> files;
    if (help.size() < 16 || u32(help, 0) != 0x00035F3F || u32(help, 12) != quint32(help.size()))
        return files;
    const qsizetype directory = u32(help, 4);
    // An internal file starts with 9 bytes: reserved size, used size and one more byte. The used
    // size at offset 4 does not include them.
    const BTree tree(help.mid(directory + 9, u32(help, directory + 4)));
    // A directory entry is a name, its NUL and a 32-bit file offset, hence the 5 bytes on top of
    // the name's length.
    const auto entrySize = [](const QByteArray &b, qsizetype at) {
        return stringZ(b, at).size() + 5;
    };
    for (const QByteArray &entry : tree.leafEntries(entrySize)) {
        const QByteArray name = stringZ(entry, 0);
        const qsizetype offset = u32(entry, name.size() + 1);
        const quint32 reserved = u32(help, offset);
        const quint32 used = u32(help, offset + 4);
        // The reserved size includes the 9-byte header, so 100 used bytes need at least 109
        // reserved. One bad file discards the whole map.
        if (used + 9 > reserved)
            return {};
        files[name] = help.mid(offset + 9, used);
    }
    return files;
}

// Phrase tables of both kinds, and LinkData2 expanded with them.
struct Phrases {
    QList<QByteArray> list;
    // Chosen by which phrase files exist, and decides how `expand` reads the codes. Without phrase
    // files it stays false and the list stays empty.
    bool hall = false;

    // The map is const, so its operator[] returns a value, empty for a missing name, and inserts
    // nothing. Binding that value to a const reference keeps it alive for the block.
    explicit Phrases(const QMap<QByteArray, QByteArray> &files)
    {
        int unused = 0;
        if (files.contains("|Phrases")) {
            const QByteArray &file = files["|Phrases"];
            const int count = u16(file, 0);
            // The table has count + 1 offsets, the extra one marking the end of the last phrase.
            // The packed text follows the 8-byte header and this table.
            const qsizetype base = 8 + 2 * (count + 1);
            const QByteArray text = lz77Expand(file.mid(base), u32(file, 4), &unused);
            for (int i = 0; i < count; ++i) {
                // Stored offsets count from the start of the table, not of the text. With 2
                // phrases the table takes 6 bytes, so a first offset of 6 means text position 0,
                // and a second offset of 10 makes the first phrase 4 bytes long.
                const int from = u16(file, 8 + 2 * i) - int(base - 8);
                list << text.mid(from, u16(file, 10 + 2 * i) - u16(file, 8 + 2 * i));
            }
        } else if (files.contains("|PhrIndex")) {
            hall = true;
            const QByteArray &index = files["|PhrIndex"];
            const quint32 count = u32(index, 4);
            QByteArray image = files["|PhrImage"];
            // Equal stored and expanded sizes mean that the image was left unpacked. Running it
            // through LZ77 anyway would take phrase text for flag bytes.
            if (u32(index, 16) != u32(index, 12))
                image = lz77Expand(image, u32(index, 12), &unused);
            const int bitCount = u16(index, 24) & 0x0F;
            qsizetype bit = 0;
            // Bits come from little-endian 32-bit words starting at offset 28, lowest bit first.
            // The position carries over from one phrase to the next, so each bit must be taken
            // exactly once and in order.
            const auto nextBit = [&] {
                const bool set = (u32(index, 28 + bit / 32 * 4) >> (bit % 32)) & 1;
                ++bit;
                return set;
            };
            int offset = 0;
            for (quint32 i = 0; i < count; ++i) {
                // A length is coded as minus one: each set bit adds 1 << bitCount, a clear bit
                // ends that part, then bitCount low bits follow, lowest first. With bitCount 2,
                // the bits 1, 0, 1, 0 give 1 + 4 + 1 = 6.
                int n = 1;
                while (nextBit())
                    n += 1 << bitCount;
                for (int b = 0; b < bitCount; ++b)
                    n += nextBit() ? 1 << b : 0;
                list << image.mid(offset, n);
                offset += n;
            }
        }
    }

    // `size` is the expanded length from the record header and serves only to tell whether the
    // data is packed. The output is not cut to it, so a wrong code shows up as wrong text. An
    // unknown phrase number adds nothing, because list.value() returns an empty array.
    QByteArray expand(const QByteArray &stored, quint32 size) const
    {
        // Data is phrase-compressed only when it is stored shorter than its expanded size;
        // otherwise its bytes are literal and must not be decoded.
        if (quint32(stored.size()) >= size)
            return stored.left(size);
        QByteArray out;
        for (qsizetype at = 0; at < stored.size();) {
            const quint8 c = quint8(stored[at++]);
            if (!hall) {
                // In the old scheme, bytes 1 to 15 start a two-byte code and the others are
                // literal.
                if (c == 0 || c > 15) {
                    out += char(c);
                } else {
                    // The low bit of the code asks for a space after the phrase. Bytes 2 and 5
                    // give 256 + 5 = 261, which is phrase 130 and a space.
                    const int code = (c - 1) * 256 + quint8(stored[at++]);
                    out += list.value(code / 2) + (code & 1 ? " " : "");
                }
            } else if ((c & 1) == 0) {
                // In the Hall scheme the low bits of the byte choose the case. Even bytes reach
                // phrases 0 to 127 without a second byte.
                out += list.value(c / 2);
            } else if ((c & 3) == 1) {
                // The two-byte form continues at phrase 128. Bytes 5 and 3 give 128 + 256 + 3 =
                // 387.
                out += list.value(128 + (c >> 2) * 256 + quint8(stored[at++]));
            } else if ((c & 7) == 3) {
                // A run of 1 to 32 literal bytes; 0x13 announces 19 / 8 + 1 = 3 of them. They must
                // be skipped afterwards, or they would be read as codes.
                out += stored.mid(at, c / 8 + 1);
                at += c / 8 + 1;
            } else {
                // Low bits 7 stand for a run of spaces and low bits 15 for a run of NULs, 1 to 16
                // long: 0x1F gives two NULs.
                out += QByteArray(c / 16 + 1, (c & 15) == 7 ? ' ' : '\0');
            }
        }
        return out;
    }
};

// Everything the walk over |TOPIC found.
struct TopicWalk {
    QList<QStringList> paragraphs; // per topic, the texts of its paragraphs
    QStringList titles;
    QList<quint32> topicOffsets; // per topic, as counted from the records
    int links = 0;
    int linksAcrossBlocks = 0;
    int blocks = 0;
    int references = 0; // LZ77 back references seen
    int phraseCompressed = 0;
    QString fault;
};

// Follows the chain of records from the first TOPICPOS, checking the back links on the way, and
// collects texts, offsets and counters. A broken link sets `fault` and returns what was found so
// far, so callers should look at `fault` before the lists.
TopicWalk walkTopics(const QMap<QByteArray, QByteArray> &files)
{
    TopicWalk walk;
    const QByteArray &system = files["|SYSTEM"];
    const bool compressed = u16(system, 10) == 4;
    // How many positions one block covers in a TOPICPOS. This is fixed at 16384 for compressed
    // blocks, even where a block expands to less.
    const qsizetype dataPerBlock = compressed ? 16384 : 4096 - 12;
    const QByteArray &topic = files["|TOPIC"];
    QList<QByteArray> blocks;
    for (qsizetype at = 0; at < topic.size(); at += 4096) {
        // Blocks lie 4096 bytes apart, and the first 12 bytes of each are a header that is not
        // part of the data.
        const QByteArray block = topic.mid(at + 12, 4096 - 12);
        blocks << (compressed ? lz77Expand(block, dataPerBlock, &walk.references) : block);
    }
    walk.blocks = int(blocks.size());
    // Bytes from a TOPICPOS on, running on into the next blocks.
    const auto read = [&](quint32 position, qsizetype size, bool *crossed) {
        // Positions start at 12. In a compressed file 12 is the first byte of block 0 and 16396
        // the first byte of block 1.
        qsizetype block = (position - 12) / dataPerBlock;
        qsizetype offset = (position - 12) % dataPerBlock;
        QByteArray out;
        while (out.size() < size && block < blocks.size()) {
            // Counts as a crossing only if bytes were already taken from an earlier block and this
            // one adds more. Merely stepping over the unused end of a block does not.
            if (offset < blocks[block].size() && out.size() > 0)
                *crossed = true;
            out += blocks[block].mid(offset, size - out.size());
            ++block;
            offset = 0;
        }
        return out;
    };
    const Phrases phrases(files);
    quint32 position = 12;
    quint32 previous = 0xFFFFFFFF;
    qsizetype countingBlock = -1;
    quint32 characters = 0;
    while (position != 0xFFFFFFFF) {
        bool crossed = false;
        // The 21-byte header is read first because its first word gives the record's full size.
        // The second read starts again at the same position and includes the header.
        const QByteArray header = read(position, 21, &crossed);
        const QByteArray link = read(position, u32(header, 0), &crossed);
        // A short read means that the chain leads past the data. The back link must name the
        // record just visited, and the first record must hold 0xFFFFFFFF there.
        if (link.size() != qsizetype(u32(header, 0)) || u32(link, 8) != previous) {
            walk.fault = QString("bad link at %1").arg(position);
            return walk;
        }
        ++walk.links;
        walk.linksAcrossBlocks += crossed;
        const qsizetype block = (position - 12) / dataPerBlock;
        // The character count restarts in every block, and a record belongs to the block in which
        // it starts, even if it runs on into the next.
        if (block != countingBlock)
            countingBlock = block, characters = 0;
        const quint32 dataLen1 = u32(link, 16);
        // The length at offset 16 includes the 21 header bytes, so the same number is also where
        // the second data part begins.
        const QByteArray data1 = link.mid(21, dataLen1 - 21);
        const QByteArray stored = link.mid(dataLen1);
        walk.phraseCompressed += quint32(stored.size()) < u32(link, 4);
        const QByteArray data2 = phrases.expand(stored, u32(link, 4));
        if (link[20] == char(0x02)) {
            walk.titles << QString::fromLatin1(stringZ(data2, 0));
            // The block number sits above a 15-bit character count: 100 characters into block 2
            // gives 65536 + 100 = 65636. A title record itself adds no characters.
            walk.topicOffsets << quint32(block * 0x8000 + characters);
            walk.paragraphs << QStringList();
        } else {
            // TopicSize (compressed long), then TopicLength (compressed
            // unsigned short): characters for TOPICOFFSETs.
            qsizetype at = (quint8(data1[0]) & 1) ? 4 : 2;
            const quint8 low = quint8(data1[at]);
            // A set low bit means a two-byte value, a clear one a single byte, and halving removes
            // that flag. Byte 0x2C gives 22; a word of 401 gives 200.
            characters += (low & 1) ? u16(data1, at) / 2 : low / 2;
            QByteArray text = data2;
            // NULs in the text are not characters of the source. A record left empty without them
            // adds no paragraph.
            text.replace('\0', "");
            if (!text.isEmpty() && !walk.paragraphs.isEmpty())
                walk.paragraphs.last() << QString::fromLatin1(text);
        }
        previous = position;
        position = u32(link, 12);
    }
    return walk;
}

struct Run {
    int exitCode = -1;
    QByteArray errors;
};

// A timeout or a crash gives exit code -1, which matches neither the 0 nor the 1 that the tests
// expect.
Run runCompiler(const QStringList &arguments)
{
    QProcess process;
    process.start(ORTAVIX_HLPC_PATH, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

// Many topics with long, repetitive paragraphs: records run over block
// borders and |CONTEXT needs index pages.
constexpr int manyTopics = 300;

// The text depends only on its arguments, so the source writer and the comparison can each build
// it anew. Squares modulo 12 are only 0, 1, 4 or 9, so a paragraph draws on four words; the
// appended numbers keep it varied unless `repetitive` is set.
QString paragraphText(int topic, int paragraph, bool repetitive)
{
    static const QStringList words{"port",  "input",  "voltage", "chart",  "threshold", "relay",
                                   "alarm", "window", "setting", "sample", "value",     "output"};
    QStringList text;
    // Gives 20 to 419 words; topic 1, paragraph 0 has 57. The lower bound leaves the first word,
    // the middle and the last word distinct for the markup.
    const int length = 20 + (topic * 37 + paragraph * 11) % 400;
    for (int i = 0; i < length; ++i)
        text << words[(topic * 7 + paragraph * 3 + i * i) % words.size()] +
                    (repetitive ? QString() : QString::number((topic + i * 13) % 89));
    return text.join(' ');
}

QByteArray manyTopicsSource(bool repetitive = false)
{
    QByteArray source = "@title Many topics\n@contents t7\n";
    for (int t = 0; t < manyTopics; ++t) {
        source += QString("@topic t%1 %2 Topic %1\n").arg(t).arg(t * 10).toLatin1();
        // Topics have 0 to 3 paragraphs in turn, so the 300 topics hold 450 and every fourth topic
        // is empty.
        for (int p = 0; p < t % 4; ++p) {
            // Split over two source lines, with markup that must not reach
            // the text.
            const QStringList words = paragraphText(t, p, repetitive).split(' ');
            // The first word is bold and the last is a jump to the next topic, with the last topic
            // jumping to t0. The line break before the jump has to come back as a single space.
            source += QString("**%1** %2\n[[t%3|%4]]\n\n")
                          .arg(words.first(), words.mid(1, words.size() - 2).join(' '))
                          .arg((t + 1) % manyTopics)
                          .arg(words.last())
                          .toLatin1();
        }
    }
    return source;
}

} // namespace

class HlpcTest : public QObject
{
    Q_OBJECT
private slots:
    void sourceErrors_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("error"); // after "<file>:"
        const QByteArray head = "@title T\n@topic a 1 A\n";
        // clang-format off
        QTest::newRow("unknown directive") << head + "text\n@index x\n" << QByteArray("4: unknown directive @index");
        QTest::newRow("bold not closed") << head + "one **two\nthree\n\nfour\n" << QByteArray("3: ** is not closed");
        QTest::newRow("crossed markup") << head + "**__x**__\n" << QByteArray("3: ** closes inside __ opened at line 3");
        QTest::newRow("jump not closed") << head + "line\n[[a|text\n" << QByteArray("4: [[ is not closed");
        QTest::newRow("jump without bar") << head + "[[a]]\n" << QByteArray("3: a jump needs [[name|text]]");
        QTest::newRow("stray ]]") << head + "x ]]\n" << QByteArray("3: ]] without [[");
        QTest::newRow("jump to unknown name") << head + "see\n[[b|B]]\n" << QByteArray("4: jump to unknown topic 'b'");
        // Topic names that differ only in case count as the same name.
        QTest::newRow("duplicate name, other case") << head + "@topic A 2 B\n" << QByteArray("3: duplicate topic name 'A' (first at line 2)");
        QTest::newRow("duplicate number") << head + "@topic b 1 B\n" << QByteArray("3: duplicate context number 1 (first at line 2)");
        QTest::newRow("not in code page 1251") << head + "\xe2\x9c\x93\n" << QByteArray("3: character '\xe2\x9c\x93' (U+2713) is not in code page 1251");
        QTest::newRow("title not in 1251") << QByteArray("@title \xe2\x82\xb9\n@topic a 1 A\n") << QByteArray("1: character '\xe2\x82\xb9' (U+20B9) is not in code page 1251");
        QTest::newRow("invalid UTF-8") << head + "\xff\n" << QByteArray("3: invalid UTF-8");
        QTest::newRow("text before a topic") << QByteArray("@title T\ntext\n") << QByteArray("2: text before the first @topic");
        QTest::newRow("no title") << QByteArray("# help\n@topic a 1 A\n") << QByteArray("2: no @title before the first @topic");
        QTest::newRow("bad context name") << QByteArray("@title T\n@topic a-b 1 A\n") << QByteArray("2: invalid context name 'a-b'");
        QTest::newRow("bad number") << QByteArray("@title T\n@topic a 1x A\n") << QByteArray("2: context number '1x' is not a number from 0 to 4294967295 or -");
        QTest::newRow("unknown contents") << QByteArray("@title T\n@contents z\n@topic a - A\n") << QByteArray("2: @contents names unknown topic 'z'");
        // clang-format on
    }
    void sourceErrors()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        const QString sourcePath = dir.filePath("help.hlpsrc");
        QFile file(sourcePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source);
        file.close();
        const Run run = runCompiler({sourcePath, "-o", dir.filePath("help.hlp")});
        QCOMPARE(run.exitCode, 1);
        // Comparing the whole error output also proves that nothing else is reported.
        QCOMPARE(run.errors, sourcePath.toUtf8() + ":" + error + "\n");
        // Nothing written, not even the temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"help.hlpsrc"});
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // clang-format off
        QTest::newRow("hall needs 4.0") << QStringList{"--format", "3.1", "--phrases", "hall", "SRC", "-o", "OUT"};
        QTest::newRow("unknown format") << QStringList{"--format", "3.0", "SRC", "-o", "OUT"};
        QTest::newRow("no output") << QStringList{"SRC"};
        QTest::newRow("two sources") << QStringList{"SRC", "SRC", "-o", "OUT"};
        QTest::newRow("missing source file") << QStringList{"MISSING", "-o", "OUT"};
        QTest::newRow("output directory missing") << QStringList{"SRC", "-o", "NODIR/OUT"};
        // clang-format on
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QFile source(dir.filePath("help.hlpsrc"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("@title T\n@topic a 1 A\ntext\n");
        source.close();
        // Replacement works inside an argument too, which turns NODIR/OUT into a path below a
        // directory that was never created.
        for (QString &argument : arguments)
            argument.replace("SRC", source.fileName())
                .replace("OUT", dir.filePath("help.hlp"))
                .replace("MISSING", dir.filePath("missing.hlpsrc"))
                .replace("NODIR", dir.filePath("nodir"));
        const Run run = runCompiler(arguments);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.startsWith("hlpc: "), run.errors.constData());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"help.hlpsrc"});
    }

    // Every format and compression: the records read back by TOPICPOS give
    // the source's text, and the topic offsets agree with |CONTEXT,
    // |TTLBTREE, |CTXOMAP and |SYSTEM.
    void topicsReadBack_data()
    {
        QTest::addColumn<QStringList>("options");
        // This and the next column state what the file must show, not what is passed to the
        // compiler. An empty option list therefore checks the defaults.
        QTest::addColumn<bool>("lz77");
        QTest::addColumn<bool>("phrases");
        QTest::addColumn<bool>("repetitive");
        // clang-format off
        QTest::newRow("4.0, LZ77, Hall") << QStringList{} << true << true << false;
        QTest::newRow("4.0, LZ77, no phrases") << QStringList{"--phrases", "none"} << true << false << false;
        QTest::newRow("4.0, stored, old phrases") << QStringList{"--lz77", "off", "--phrases", "old"} << false << true << false;
        QTest::newRow("3.1, LZ77, old phrases") << QStringList{"--format", "3.1"} << true << true << false;
        QTest::newRow("3.1, stored, no phrases") << QStringList{"--format", "3.1", "--lz77", "off", "--phrases", "none"} << false << false << false;
        // Phrases shrink this text so much that a block's 15-bit character
        // count, not its 16k of data, ends each block.
        QTest::newRow("4.0, LZ77, Hall, repetitive") << QStringList{} << true << true << true;
        // clang-format on
    }
    void topicsReadBack()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, lz77);
        QFETCH(bool, phrases);
        QFETCH(bool, repetitive);
        QTemporaryDir dir;
        QFile source(dir.filePath("many.hlpsrc"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(manyTopicsSource(repetitive));
        source.close();
        const QString output = dir.filePath("many.hlp");
        const Run run = runCompiler(options << source.fileName() << "-o" << output);
        // Compared before the exit code so that a failure shows the compiler's message.
        QCOMPARE(run.errors, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QFile help(output);
        QVERIFY(help.open(QIODevice::ReadOnly));
        const auto files = internalFiles(help.readAll());
        QVERIFY(files.contains("|SYSTEM") && files.contains("|TOPIC"));

        const TopicWalk walk = walkTopics(files);
        QCOMPARE(walk.fault, QString());
        QCOMPARE(walk.titles.size(), manyTopics);
        for (int t = 0; t < manyTopics; ++t) {
            QCOMPARE(walk.titles[t], QString("Topic %1").arg(t));
            QStringList expected;
            for (int p = 0; p < t % 4; ++p)
                expected << paragraphText(t, p, repetitive);
            QCOMPARE(walk.paragraphs[t], expected);
        }
        QVERIFY(walk.blocks >= 4);
        if (!repetitive)
            QVERIFY(walk.linksAcrossBlocks > walk.blocks / 2);
        // An equality of two booleans tests both ways: with LZ77 off, many back references would
        // be as wrong as too few with it on.
        QCOMPARE(walk.references > 1000, lz77);
        QCOMPARE(walk.phraseCompressed > manyTopics, phrases);

        // Topic offsets: strictly increasing, and the same in every index.
        for (int t = 1; t < manyTopics; ++t)
            QVERIFY(walk.topicOffsets[t] > walk.topicOffsets[t - 1]);
        // The source names t7 in @contents, so this record must hold the offset of topic 7.
        QCOMPARE(u32(systemRecord(files["|SYSTEM"], 3), 0), walk.topicOffsets[7]); // CONTENTS
        const BTree titles(files["|TTLBTREE"]);
        // An entry is a 32-bit topic offset, then the title with its NUL.
        const auto titleSize = [](const QByteArray &b, qsizetype at) {
            return 4 + stringZ(b, at + 4).size() + 1;
        };
        QList<quint32> titleOffsets;
        for (const QByteArray &entry : titles.leafEntries(titleSize))
            titleOffsets << u32(entry, 0);
        QCOMPARE(titleOffsets, walk.topicOffsets);
        const QByteArray &map = files["|CTXOMAP"];
        QCOMPARE(int(u16(map, 0)), manyTopics);
        for (int t = 0; t < manyTopics; ++t) {
            // After the 16-bit count come pairs of context number and topic offset, 8 bytes each.
            // Topic 3 has its number, 30, at offset 26 and its topic offset at 30.
            QCOMPARE(u32(map, 2 + 8 * t), quint32(t * 10));
            QCOMPARE(u32(map, 6 + 8 * t), walk.topicOffsets[t]);
        }
    }

    // |CONTEXT with more entries than a 2k page holds: leaves in signed hash
    // order, and a search from the root through the index pages finds each.
    void contextTreeIsSearchable()
    {
        QTemporaryDir dir;
        QFile source(dir.filePath("many.hlpsrc"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(manyTopicsSource());
        source.close();
        const QString output = dir.filePath("many.hlp");
        QCOMPARE(runCompiler({source.fileName(), "-o", output}).exitCode, 0);
        QFile help(output);
        QVERIFY(help.open(QIODevice::ReadOnly));
        const auto files = internalFiles(help.readAll());
        const BTree tree(files["|CONTEXT"]);
        // 300 entries of 8 bytes need 2400 bytes, more than one page holds, so without an index
        // level the search below would test nothing.
        QVERIFY(tree.levels >= 2);
        const QList<QByteArray> leaves =
            tree.leafEntries([](const QByteArray &, qsizetype) { return 8; });
        QCOMPARE(leaves.size(), manyTopics);
        QCOMPARE(tree.entryCount, quint32(manyTopics));
        QList<quint32> offsets;
        for (int i = 0; i < leaves.size(); ++i) {
            // The comparison is signed, so 0x80000000 comes before 0. It is also strict, which
            // rules out two equal hashes.
            if (i > 0)
                QVERIFY(qint32(u32(leaves[i - 1], 0)) < qint32(u32(leaves[i], 0)));
            const qint32 hash = qint32(u32(leaves[i], 0));
            int page = tree.root;
            for (int level = 1; level < tree.levels; ++level) {
                const qsizetype start = tree.page(page);
                // The child at offset 4 covers hashes below the first key. Keys ascend, so the
                // last one not above the hash decides which child to take.
                page = s16(tree.bytes, start + 4);
                for (int e = 0; e < s16(tree.bytes, start + 2); ++e)
                    if (qint32(u32(tree.bytes, start + 6 + 6 * e)) <= hash)
                        page = s16(tree.bytes, start + 10 + 6 * e);
            }
            // Leaf entries start at 8, after the next-leaf link, while index entries start at 6.
            const qsizetype start = tree.page(page);
            bool found = false;
            for (int e = 0; e < s16(tree.bytes, start + 2); ++e)
                found |= qint32(u32(tree.bytes, start + 8 + 8 * e)) == hash;
            QVERIFY2(found, qPrintable(QString::number(hash, 16)));
            offsets << u32(leaves[i], 4);
        }
        // Leaves come in hash order and the walk in file order, so the offsets are sorted before
        // comparing. Equality means that each topic is reached by exactly one name.
        std::sort(offsets.begin(), offsets.end());
        QCOMPARE(offsets, walkTopics(files).topicOffsets);
    }

    // Russian text is stored in code page 1251, and the file says so.
    void russianTextIsCodePage1251()
    {
        QTemporaryDir dir;
        QFile source(dir.filePath("ru.hlpsrc"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("@title Справка\n@topic a - Ёж\nЖук «ёлка» — №1\n");
        source.close();
        const QString output = dir.filePath("ru.hlp");
        QCOMPARE(runCompiler({source.fileName(), "-o", output, "--phrases", "none"}).exitCode, 0);
        QFile help(output);
        QVERIFY(help.open(QIODevice::ReadOnly));
        const auto files = internalFiles(help.readAll());
        const TopicWalk walk = walkTopics(files);
        // fromLatin1 maps each byte to the character of the same value, in the walk as here, so
        // this compares the raw code page bytes.
        QCOMPARE(walk.titles, QStringList{QString::fromLatin1("\xa8\xe6")});
        // The literal is split before the digit 1, because \xb91 would be read as one longer
        // escape.
        QCOMPARE(walk.paragraphs.value(0),
                 QStringList{QString::fromLatin1("\xc6\xf3\xea \xab\xb8\xeb\xea\xe0\xbb \x97 \xb9"
                                                 "1")});
        // |SYSTEM: LCID 0x0419 and CHARSET 204 after TITLE and CONTENTS.
        const QByteArray &system = files["|SYSTEM"];
        QCOMPARE(int(u16(system, 2)), 33);
        // The numbers are little-endian: 0x0419 is stored as 19 04, and 204, or 0xCC, as cc 00.
        QCOMPARE(systemRecord(system, 9).left(2).toHex(), QByteArray("1904"));
        QCOMPARE(systemRecord(system, 11).toHex(), QByteArray("cc00"));
    }
};

ORTAVIX_TEST(HlpcTest)
#include "hlpc_test.moc"
