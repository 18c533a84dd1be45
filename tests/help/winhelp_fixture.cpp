/*
 * Builds a complete help file image in memory from topics and options, so that a reader can be
 * tested against known content. build() turns the topics into a chain of links, lays the chain out
 * in a first pass and writes it in a second, because links store the positions of their
 * neighbours. The stream is then cut into blocks, and the topic offsets found on the way feed the
 * context tree, the context numbers and the contents record. assemble() wraps the internal files,
 * adds their directory tree and fills in the outer header last, once its sizes are known.
 */
#include "winhelp_fixture.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>

namespace winhelpfixture {

namespace {
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void set16(QByteArray &out, qsizetype at, quint32 v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}
void set32(QByteArray &out, qsizetype at, quint32 v)
{
    set16(out, at, v & 0xFFFF);
    set16(out, at + 2, v >> 16);
}

// A B+ tree from sorted (index key, leaf entry) pairs.
QByteArray bTree(const QList<std::pair<QByteArray, QByteArray>> &entries, int pageSize,
                 const char *structure, quint16 flags)
{
    // A page's index in this list is also its page number, because the pages are written in this
    // order after the tree header. Leaves and index pages share the numbering.
    QList<QByteArray> pages;
    struct Child {
        int page;
        QByteArray firstKey;
    };
    QList<Child> level;
    // Leaves.
    qsizetype i = 0;
    // Runs once even without entries, so an empty tree still has one leaf. An entry must fit in
    // pageSize - 8 bytes, since the loop moves on only by placing entries. With 64-byte pages and
    // 8-byte entries a leaf takes (64 - 8) / 8 = 7.
    do {
        QByteArray page(8, '\0');
        int count = 0;
        const QByteArray firstKey = i < entries.size() ? entries[i].first : QByteArray();
        while (i < entries.size() && page.size() + entries[i].second.size() <= pageSize) {
            page.append(entries[i].second);
            ++i;
            ++count;
        }
        set16(page, 0, quint16(pageSize - page.size()));
        set16(page, 2, count);
        const int number = int(pages.size());
        // Leaves form a doubly linked list, with 0xFFFF for no neighbour. A leaf can't know its
        // successor yet, so each new leaf patches its number into the one before.
        set16(page, 4, level.isEmpty() ? 0xFFFF : level.last().page);
        set16(page, 6, 0xFFFF);
        if (!level.isEmpty())
            set16(pages[level.last().page], 6, number);
        pages.append(page);
        level.append({number, firstKey});
    } while (i < entries.size());
    int levels = 1;
    // Adds index levels until a single root is left. The first child of a page stands in the page
    // header without a key; the others follow as key and page number. With 4-byte keys, 6 + 9 * 6
    // = 60 bytes fit a 64-byte page, giving ten children, so 43 leaves need 5 index pages and then
    // one root: three levels.
    while (level.size() > 1) {
        QList<Child> upper;
        qsizetype c = 0;
        while (c < level.size()) {
            QByteArray page(6, '\0');
            set16(page, 4, level[c].page);
            const QByteArray firstKey = level[c].firstKey;
            int count = 0;
            ++c;
            while (c < level.size() && page.size() + level[c].firstKey.size() + 2 <= pageSize) {
                page.append(level[c].firstKey);
                put16(page, level[c].page);
                ++c;
                ++count;
            }
            set16(page, 0, quint16(pageSize - page.size()));
            set16(page, 2, count);
            upper.append({int(pages.size()), firstKey});
            pages.append(page);
        }
        level = upper;
        ++levels;
    }
    QByteArray out;
    // The tree header takes 38 bytes, with the root page number at offset 26 and the level count
    // at offset 32. The pages follow, padded to pageSize so that a page number times pageSize
    // gives its place.
    put16(out, 0x293B);
    put16(out, flags);
    put16(out, pageSize);
    QByteArray s(structure);
    s.resize(16, '\0');
    out.append(s);
    put16(out, 0);
    put16(out, 0);
    put16(out, level.first().page);
    put16(out, 0xFFFF);
    put16(out, quint32(pages.size()));
    put16(out, levels);
    put32(out, quint32(entries.size()));
    for (QByteArray page : pages) {
        page.resize(pageSize, '\0');
        out.append(page);
    }
    return out;
}

// An even first byte means a one-byte value, an odd one a two-byte value. 200 becomes 72 * 2 + 1 =
// 145, then 200 >> 7 = 1. The longer form holds 15 bits, so v must stay below 32768.
QByteArray compressedU16(unsigned v)
{
    QByteArray out;
    if (v < 128)
        out.append(char(v * 2));
    else
        out.append(char((v & 127) * 2 + 1)).append(char(v >> 7));
    return out;
}

QByteArray compressedI16(int v)
{
    return compressedU16(unsigned(v + 64)); // small values only
}

// Phrase packing: each phrase found is replaced by its code.
QByteArray packOld(const QByteArray &text, const QList<QByteArray> &phrases)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype found = -1;
        for (qsizetype p = 0; p < phrases.size(); ++p)
            if (QByteArrayView(text).sliced(i).startsWith(phrases[p])) {
                found = p;
                break;
            }
        if (found < 0) {
            out.append(text[i++]);
            continue;
        }
        i += phrases[found].size();
        // The low bit says that a space follows the phrase, which saves that byte. Phrase 3 gives
        // 0x106, or 0x107 with a space, and is stored high byte first, unlike put16().
        unsigned code = 0x100 + unsigned(found) * 2;
        if (i < text.size() && text[i] == ' ') {
            ++code;
            ++i;
        }
        out.append(char(code >> 8)).append(char(code & 0xFF));
    }
    return out;
}

// The low bits of a code tell four kinds apart: 0 for a phrase below 128, 01 for a later phrase,
// 011 for a literal run, 0111 for a run of spaces. Literals are gathered and flushed before
// another kind of code is written, which keeps the text in order. The first matching phrase in
// list order wins, not the longest.
QByteArray packHall(const QByteArray &text, const QList<QByteArray> &phrases)
{
    QByteArray out;
    QByteArray literal;
    const auto flush = [&] {
        while (!literal.isEmpty()) {
            const qsizetype n = qMin<qsizetype>(literal.size(), 32);
            out.append(char((n - 1) * 8 + 3)).append(literal.first(n));
            literal.remove(0, n);
        }
    };
    for (qsizetype i = 0; i < text.size();) {
        qsizetype found = -1;
        for (qsizetype p = 0; p < phrases.size(); ++p)
            if (QByteArrayView(text).sliced(i).startsWith(phrases[p])) {
                found = p;
                break;
            }
        if (found >= 0) {
            flush();
            if (found < 128) {
                out.append(char(found * 2));
            } else {
                const unsigned n = unsigned(found) - 128;
                out.append(char((n >> 8) * 4 + 1)).append(char(n & 0xFF));
            }
            i += phrases[found].size();
            continue;
        }
        // Runs of spaces have their own code.
        qsizetype spaces = 0;
        while (i + spaces < text.size() && text[i + spaces] == ' ' && spaces < 16)
            ++spaces;
        // One or two spaces stay literals. Three give (3 - 1) * 16 + 7 = 39, and the limit of 16
        // gives 247, which still fits a byte.
        if (spaces >= 3) {
            flush();
            out.append(char((spaces - 1) * 16 + 7));
            i += spaces;
            continue;
        }
        literal.append(text[i++]);
    }
    flush();
    return out;
}

// Offsets count from the start of the offset table, so the first one equals the table's own size:
// 14 for 6 phrases. One extra offset marks the end of the last phrase. The text is compressed here
// whatever the lz77 option says, with its uncompressed size stored ahead.
QByteArray phrasesFile(const QList<QByteArray> &phrases)
{
    QByteArray text;
    QList<quint32> offsets{quint32(2 * (phrases.size() + 1))};
    for (const QByteArray &p : phrases) {
        text.append(p);
        offsets.append(offsets.first() + quint32(text.size()));
    }
    QByteArray out;
    put16(out, quint32(phrases.size()));
    put16(out, 0x0100);
    put32(out, quint32(text.size()));
    for (quint32 o : offsets)
        put16(out, o);
    out.append(compressLz77(text));
    return out;
}

// The index holds phrase lengths as bits instead of offsets. Length - 1 is split into sixteens,
// written as 1 bits ended by a 0, and a four-bit rest, low bit first. A 7-byte phrase gives 0 then
// 0110; a 20-byte one gives 1, 0, then 1100. Phrases must not be empty, since length 0 has no
// code.
std::pair<QByteArray, QByteArray> hallFiles(const QList<QByteArray> &phrases)
{
    constexpr int bitCount = 4;
    QByteArray image;
    QList<bool> bits;
    for (const QByteArray &p : phrases) {
        image.append(p);
        int n = 1;
        while (p.size() - n >= (1 << bitCount)) {
            bits.append(true);
            n += 1 << bitCount;
        }
        bits.append(false);
        const int rest = int(p.size()) - n;
        for (int b = 0; b < bitCount; ++b)
            bits.append((rest >> b) & 1);
    }
    // Filling up to 32 bits keeps the byte loop below inside the list, as it reads eight bits at a
    // time.
    while (bits.size() % 32)
        bits.append(false);
    QByteArray index;
    put32(index, 1);
    put32(index, quint32(phrases.size()));
    put32(index, 0);
    put32(index, quint32(image.size()));
    QByteArray packedImage = compressLz77(image);
    if (packedImage.size() >= image.size())
        packedImage = image;
    put32(index, quint32(packedImage.size()));
    put32(index, 0);
    put16(index, bitCount);
    put16(index, 0x4A00);
    for (qsizetype i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (int b = 0; b < 8; ++b)
            byte |= bits[i + b] << b;
        index.append(char(byte));
    }
    index.append(QByteArray(((phrases.size() + 31) / 32) * 4, '\0'));
    set32(index, 8, quint32(index.size()));
    return {index, packedImage};
}

// Descriptor f carries style f, so the values of Font serve directly as font numbers in
// paragraphCommands(). The older descriptor is 11 bytes with the style bits in the first. The
// newer one has separate fields for weight and italics, and character set 204 at offset 37.
QByteArray fontFile(bool newer)
{
    QByteArray out;
    const QByteArray face = QByteArray("Arial").leftJustified(20, '\0');
    const int facenamesAt = newer ? 12 : 8;
    put16(out, 1);
    put16(out, 4);
    put16(out, facenamesAt);
    put16(out, quint32(facenamesAt + face.size()));
    if (newer) {
        put16(out, 0);
        put16(out, 0);
    }
    out.append(face);
    for (int f = 0; f < 4; ++f) {
        if (!newer) {
            out.append(char(f)).append(char(20)).append(char(3));
            put16(out, 0);
            out.append(QByteArray(6, '\0'));
            continue;
        }
        QByteArray d(42, '\0');
        set16(d, 1, 0);
        set32(d, 14, quint32(-13));
        set16(d, 30, (f & Bold) ? 700 : 400);
        d[34] = (f & Italic) ? 1 : 0;
        d[37] = char(204);
        d[41] = char(0x22);
        out.append(d);
    }
    return out;
}

struct Link {
    quint8 type;
    QByteArray data1;
    QByteArray data2;
    quint32 characters = 0; // TopicLength of text records
    int topic = -1;         // for headers
};

// Character formatting of one paragraph: (LinkData1 commands, LinkData2 strings).
void paragraphCommands(const Paragraph &paragraph, QByteArray &format, QByteArray &text,
                       bool lastCommandEnds)
{
    // Each command closes the string before it with a NUL, so both lists have the same length and
    // the nth string comes before the nth command. A first run "A" adds an empty string for its
    // font command and leaves "A" pending for whichever command comes next.
    QByteArray pending;
    const auto command = [&](const QByteArray &bytes) {
        text.append(pending).append('\0');
        pending.clear();
        format.append(bytes);
    };
    for (const Run &run : paragraph.runs) {
        QByteArray font(1, char(0x80));
        put16(font, run.font);
        command(font);
        // 0xE3 with the hash opens the jump and 0x89 closes it. The run's text must lie between
        // them, so it becomes pending only after the opening command.
        if (run.jump) {
            QByteArray jump(1, char(0xE3));
            put32(jump, *run.jump);
            command(jump);
        }
        pending = run.text;
        if (run.jump)
            command(QByteArray(1, char(0x89)));
    }
    if (!lastCommandEnds)
        command(QByteArray(1, char(0x82)));
    command(QByteArray(1, char(0xFF)));
}

QByteArray paragraphInfo()
{
    // Spacing above, a left indent and one right tab, as compilers often write.
    QByteArray out;
    out.append(char(0)).append(char(0x80));
    put16(out, 0);
    // The three flag bits announce the values that follow, in order: 6, 10, then a tab list of
    // one. 0x4000 | 100 is above 127 and so takes two bytes, 201 and 128.
    put16(out, 0x0002 | 0x0010 | 0x0200);
    out.append(compressedI16(6)).append(compressedI16(10));
    out.append(compressedI16(1)).append(compressedU16(0x4000 | 100)).append(compressedU16(1));
    return out;
}

quint32 stringCharacters(const QByteArray &strings)
{
    return quint32(strings.size());
}

// The topic size (always in its 4-byte form) and the character count.
QByteArray recordStart(const QByteArray &strings)
{
    QByteArray out;
    const quint32 size = quint32(strings.size());
    // The set low bit marks the 4-byte form and leaves 15 bits in the first word. A size of 40000
    // gives 7232 * 2 + 1 = 14465, then 40000 >> 15 = 1.
    put16(out, (size & 32767) * 2 + 1);
    put16(out, size >> 15);
    return out + compressedU16(stringCharacters(strings));
}

// Each topic gives a header link followed by its text: one link per paragraph, or a single link
// for a table, whose cells share one string list. Header links count no characters.
QList<Link> topicLinks(const QList<Topic> &topics)
{
    QList<Link> links;
    for (qsizetype t = 0; t < topics.size(); ++t) {
        const Topic &topic = topics[t];
        Link header{0x02, QByteArray(28, '\0'), topic.title + '\0'};
        header.data2.append("!Macro()").append('\0');
        header.topic = int(t);
        links.append(header);
        if (topic.asTable) {
            QByteArray format;
            QByteArray text;
            format.append(char(topic.paragraphs.size())).append(char(0));
            put16(format, 0);
            for (qsizetype c = 0; c < topic.paragraphs.size(); ++c) {
                put16(format, 100);
                put16(format, 1000);
            }
            for (qsizetype c = 0; c < topic.paragraphs.size(); ++c) {
                put16(format, quint32(c));
                put16(format, 0);
                format.append(char(0));
                format.append(paragraphInfo());
                paragraphCommands(topic.paragraphs[c], format, text, true);
            }
            put16(format, 0xFFFF);
            links.append({0x23, recordStart(text) + format, text, stringCharacters(text)});
            continue;
        }
        for (const Paragraph &paragraph : topic.paragraphs) {
            QByteArray format = paragraphInfo();
            QByteArray text;
            paragraphCommands(paragraph, format, text, false);
            links.append({0x20, recordStart(text) + format, text, stringCharacters(text)});
        }
    }
    // The chain ends in a link without usable data.
    links.append({0x02, QByteArray(28, '\0'), QByteArray(1, '\0')});
    return links;
}

struct InternalFile {
    QByteArray name;
    QByteArray content;
};

// Each internal file gets a 9-byte header: full size, content size and one more byte. Directory
// entries point at that header, while fileStart points past it, so the content size lies 5 bytes
// before fileStart. The sort is needed because bTree() takes its entries in key order.
Built assemble(QList<InternalFile> files)
{
    std::sort(files.begin(), files.end(),
              [](const InternalFile &a, const InternalFile &b) { return a.name < b.name; });
    Built built;
    QByteArray out(16, '\0');
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (const InternalFile &file : files) {
        QByteArray entry = file.name + '\0';
        put32(entry, quint32(out.size()));
        entries.append({file.name + '\0', entry});
        put32(out, quint32(file.content.size() + 9));
        put32(out, quint32(file.content.size()));
        out.append(char(4));
        built.fileStart.insert(file.name, out.size());
        out.append(file.content);
    }
    const QByteArray directory = bTree(entries, 1024, "z4", 0x0402);
    const qsizetype directoryAt = out.size();
    put32(out, quint32(directory.size() + 9));
    put32(out, quint32(directory.size()));
    out.append(char(4));
    built.directoryStart = out.size();
    out.append(directory);
    set32(out, 0, 0x00035F3F);
    set32(out, 4, quint32(directoryAt));
    set32(out, 8, 0xFFFFFFFF);
    set32(out, 12, quint32(out.size()));
    built.bytes = out;
    return built;
}
} // namespace

// One flag byte leads up to eight items, lowest bit first; a set bit marks a reference, a clear
// one a literal byte. A reference packs length - 3 into 4 bits and distance - 1 into 12, so it
// covers 3 to 18 bytes from at most 4096 back. Empty input gives empty output.
QByteArray compressLz77(const QByteArray &data)
{
    QByteArray out;
    QHash<quint32, qsizetype> last;
    const auto key = [&](qsizetype at) {
        return quint32(uchar(data[at])) | (quint32(uchar(data[at + 1])) << 8) |
               (quint32(uchar(data[at + 2])) << 16);
    };
    qsizetype i = 0;
    while (i < data.size()) {
        const qsizetype flagAt = out.size();
        out.append('\0');
        for (int bit = 0; bit < 8 && i < data.size(); ++bit) {
            qsizetype length = 0;
            qsizetype from = -1;
            if (i + 3 <= data.size()) {
                const auto it = last.constFind(key(i));
                if (it != last.constEnd() && i - *it <= 4096) {
                    from = *it;
                    // The source may run past i into the bytes being matched, which repeats a
                    // short pattern: after one "a", 18 more are taken from distance 1 and written
                    // as 0xF000.
                    while (length < 18 && i + length < data.size() &&
                           data[from + length] == data[i + length])
                        ++length;
                }
            }
            const qsizetype step = length >= 3 ? length : 1;
            if (length >= 3) {
                out[flagAt] = char(out[flagAt] | (1 << bit));
                put16(out, quint32(((length - 3) << 12) | (i - from - 1)));
            } else {
                out.append(data[i]);
            }
            for (qsizetype k = i; k < i + step; ++k)
                if (k + 3 <= data.size())
                    last.insert(key(k), k);
            i += step;
        }
    }
    return out;
}

// The sum wraps at 32 bits. "AB" and "ab" both give 17 * 43 + 18 = 749, and an empty name gives 1.
// A character outside the handled ranges ends the program.
quint32 hash(const QByteArray &name)
{
    // Upper- and lower-case letters add the same; digits 0-9 add 10, 1..9.
    quint32 h = 0;
    for (char c : name) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A' + 0x11;
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 0x11;
        else if (c >= '1' && c <= '9')
            value = c - '0';
        else if (c == '0')
            value = 0x0A;
        else if (c == '_')
            value = 0x0D;
        else if (c == '.')
            value = 0x0C;
        else
            qFatal("fixture hash: unexpected character");
        h = h * 43 + quint32(value);
    }
    return name.isEmpty() ? 1 : h;
}

Built build(const Options &options, const QList<Topic> &topics)
{
    const bool lz77 = options.lz77 && options.minor > 16;
    const int blockSize = options.minor <= 16 || (lz77 && options.smallBlocks) ? 2048 : 4096;
    // How much of the stream one block covers: 16384 bytes when compressed, otherwise what the
    // 12-byte block header leaves, such as 4084 of 4096.
    const int decompressSize = lz77 ? 0x4000 : blockSize - 12;

    QList<QByteArray> phrases;
    if (options.phrases != Phrases::None)
        phrases = {"измерение", "напряжение", "Ortavix", "the", "канал", "of"};

    const QList<Link> links = topicLinks(topics);
    QList<QByteArray> stored;
    QList<qsizetype> at;
    qsizetype streamSize = 0;
    for (const Link &link : links) {
        QByteArray packed = link.data2;
        if (options.phrases == Phrases::Old)
            packed = packOld(link.data2, phrases);
        else if (options.phrases == Phrases::Hall)
            packed = packHall(link.data2, phrases);
        // Packing that saves nothing is dropped. The stored size, which is the link's total size
        // less its data2 offset, then equals the unpacked size written beside them.
        if (packed.size() >= link.data2.size())
            packed = link.data2;
        stored.append(packed);
        at.append(streamSize);
        streamSize += 21 + link.data1.size() + packed.size();
    }

    // Every block but the last carries a full decompression buffer of the
    // stream; a link runs on into the next block.
    const auto topicPos = [&](qsizetype offset) {
        // Quotient and remainder add up again, so the result is offset + 12: offset 5000 with
        // 4084-byte pieces gives 12 + 4084 + 916 = 5012.
        return quint32(12 + offset / decompressSize * decompressSize + offset % decompressSize);
    };
    QByteArray stream;
    quint32 characters = 0;
    qsizetype block = -1;
    QList<quint32> topicOffsets(topics.size());
    for (qsizetype l = 0; l < links.size(); ++l) {
        const Link &link = links[l];
        // A topic offset is the block number times 0x8000 plus the characters of the links that
        // started earlier in the same block. In block 2 after 150 characters it is 2 * 32768 + 150
        // = 65686. The count must stay below 0x8000, or it would run into the block number.
        if (at[l] / decompressSize != block) {
            block = at[l] / decompressSize;
            characters = 0;
        }
        if (link.topic >= 0)
            topicOffsets[link.topic] = quint32(block) * 0x8000 + characters;
        characters += link.characters;
        put32(stream, quint32(21 + link.data1.size() + stored[l].size()));
        put32(stream, quint32(link.data2.size()));
        put32(stream, l == 0 ? 0xFFFFFFFF : topicPos(at[l - 1]));
        put32(stream, l + 1 < links.size() ? topicPos(at[l + 1]) : 0xFFFFFFFF);
        put32(stream, quint32(21 + link.data1.size()));
        stream.append(char(link.type));
        stream.append(link.data1).append(stored[l]);
    }
    QByteArray topicFile;
    const qsizetype blocks = (stream.size() + decompressSize - 1) / decompressSize;
    for (qsizetype b = 0; b < blocks; ++b) {
        QByteArray header;
        // A link belongs to the block it starts in. first stays -1 when a long link covers the
        // whole block, and the header then holds 0xFFFFFFFF.
        qsizetype first = -1, lastBefore = -1, lastHeader = -1;
        for (qsizetype l = 0; l < links.size(); ++l) {
            if (at[l] / decompressSize < b) {
                lastBefore = l;
                if (links[l].type == 0x02)
                    lastHeader = l;
            } else if (at[l] / decompressSize == b && first < 0) {
                first = l;
            }
        }
        put32(header, lastBefore < 0 ? 0xFFFFFFFF : topicPos(at[lastBefore]));
        put32(header, first < 0 ? 0xFFFFFFFF : topicPos(at[first]));
        put32(header, lastHeader < 0 ? 0xFFFFFFFF : topicPos(at[lastHeader]));
        const QByteArray piece = stream.mid(b * decompressSize, decompressSize);
        const QByteArray data = lz77 ? compressLz77(piece) : piece;
        // Only LZ77 can lead here, as an uncompressed piece has at most blockSize - 12 bytes. The
        // caller sees the failure as empty bytes.
        if (data.size() > blockSize - 12)
            return {}; // the case's text does not compress enough for its blocks
        QByteArray whole = header + data;
        if (b + 1 < blocks)
            whole.resize(blockSize, '\0');
        topicFile.append(whole);
    }

    QByteArray system;
    put16(system, 0x036C);
    put16(system, quint32(options.minor));
    put16(system, 1);
    put32(system, 0);
    put16(system, lz77 ? (blockSize == 2048 ? 8 : 4) : 0);
    const auto record = [&](quint16 type, const QByteArray &data) {
        put16(system, type);
        put16(system, quint32(data.size()));
        system.append(data);
    };
    if (options.minor <= 16) {
        system.append(options.title).append('\0');
    } else {
        record(1, options.title + '\0');
        if (options.contents) {
            // An unknown name leaves t at topics.size(), and value() then gives 0, which is also
            // the offset of the first topic.
            const qsizetype t =
                std::find_if(topics.cbegin(), topics.cend(),
                             [&](const Topic &topic) { return topic.name == *options.contents; }) -
                topics.cbegin();
            QByteArray offset;
            put32(offset, topicOffsets.value(t));
            record(3, offset);
        }
        if (options.minor >= 33) {
            QByteArray lcid;
            for (int i = 0; i < 4; ++i)
                put16(lcid, i == 0 ? 0x0419 : 0);
            record(9, lcid);
            QByteArray charset;
            put16(charset, 204);
            record(11, charset);
        }
    }

    QList<std::pair<QByteArray, QByteArray>> contexts;
    QByteArray numbers;
    int numberCount = 0;
    for (qsizetype t = 0; t < topics.size(); ++t) {
        QByteArray key;
        put32(key, hash(topics[t].name));
        QByteArray entry = key;
        put32(entry, topicOffsets[t]);
        contexts.append({key, entry});
        if (topics[t].number) {
            put32(numbers, *topics[t].number);
            put32(numbers, topicOffsets[t]);
            ++numberCount;
        }
    }
    // Hashes sort as signed numbers: 0xFFFFFF90 counts as -112 and comes before 1.
    std::sort(contexts.begin(), contexts.end(), [](const auto &a, const auto &b) {
        return qFromLittleEndian<qint32>(a.first.constData()) <
               qFromLittleEndian<qint32>(b.first.constData());
    });
    QByteArray numberFile;
    put16(numberFile, quint32(numberCount));
    numberFile.append(numbers);

    QList<InternalFile> files{
        {"|SYSTEM", system},
        {"|TOPIC", topicFile},
        {"|FONT", fontFile(options.newerFonts)},
        {"|CONTEXT", bTree(contexts, options.contextPageSize, "L4", 0x0002)},
        {"|CTXOMAP", numberFile},
    };
    if (options.phrases == Phrases::Old)
        files.append({"|Phrases", phrasesFile(phrases)});
    if (options.phrases == Phrases::Hall) {
        const auto [index, image] = hallFiles(phrases);
        files.append({"|PhrIndex", index});
        files.append({"|PhrImage", image});
    }
    return assemble(files);
}

} // namespace winhelpfixture
