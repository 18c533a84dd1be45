/*
 * Builds a phrase table from either stored form and expands topic text that refers to it. Both
 * loaders end in the same shape, one block of characters plus count + 1 offsets into it, and check
 * the offsets before the table is handed out. The recorded kind then decides which byte code
 * expand reads. Output goes through a size-limited buffer, so a faulty record throws instead of
 * growing without end.
 */
#include "help/winhelp/phrases.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"
#include "help/winhelp/lz77.h"

namespace winhelp {

using namespace winhelp_format;

namespace {
constexpr int HallHeaderSize = 28;

[[noreturn]] void phraseOutOfRange()
{
    throwDamaged(QStringLiteral("ссылка на несуществующую фразу"));
}

// Expanded text that may never grow past the size its record declares.
class BoundedText
{
public:
    explicit BoundedText(qsizetype limit, qsizetype packedSize) : m_limit(limit)
    {
        // The reservation also depends on the packed size, so a record that declares a huge text
        // cannot claim that memory up front.
        m_text.reserve(qMin(limit, packedSize * 8));
    }
    void put(QByteArrayView text)
    {
        room(text.size());
        m_text.append(text);
    }
    void fill(char c, qsizetype n)
    {
        room(n);
        m_text.append(n, c);
    }
    QByteArray take() { return std::move(m_text); }

private:
    // Runs before each append. Text that exactly reaches the limit passes; one byte more throws.
    void room(qsizetype n) const
    {
        if (m_text.size() + n > m_limit)
            throwDamaged(QStringLiteral("текст раздела длиннее заявленного"));
    }

    qsizetype m_limit;
    QByteArray m_text;
};

// Bits lowest first within little-endian 32-bit words.
class BitReader
{
public:
    explicit BitReader(QByteArrayView bits) : m_bits(bits) {}
    bool next()
    {
        if (m_pos >= m_bits.size() * 8)
            throwDamaged(QStringLiteral("таблица фраз |PhrIndex обрезана"));
        // Within little-endian words, lowest bit first is the same as taking the bytes in order,
        // so no word handling is needed: position 9 is bit 1 of byte 1.
        const bool bit = (uchar(m_bits[m_pos / 8]) >> (m_pos % 8)) & 1;
        ++m_pos;
        return bit;
    }

private:
    QByteArrayView m_bits;
    qint64 m_pos = 0;
};
} // namespace

PhraseTable PhraseTable::fromPhrases(QByteArrayView file, bool lz77Text)
{
    ByteReader r(file, QStringLiteral("таблица фраз |Phrases"));
    const quint16 count = r.u16();
    if (r.u16() != PhrasesMagic)
        throwDamaged(QStringLiteral("неверная метка таблицы фраз |Phrases"));
    const quint32 textSize = lz77Text ? r.u32() : 0;
    PhraseTable table;
    table.m_kind = Kind::Old;
    // One offset more than there are phrases: the extra one marks the end of the last phrase.
    table.m_offsets.reserve(count + 1);
    for (int i = 0; i <= count; ++i)
        table.m_offsets.append(r.u16());
    // Offsets count from the offset array itself.
    const quint32 base = table.m_offsets.first();
    // The characters begin right after the offset array, so the first offset must equal the
    // array's size. For 2 phrases that is 6 bytes; stored offsets 6, 10 and 13 become 0, 4 and 7,
    // giving phrases of 4 and 3 bytes.
    if (base != 2u * (count + 1))
        throwDamaged(QStringLiteral("неверная таблица фраз |Phrases"));
    for (quint32 &offset : table.m_offsets) {
        if (offset < base)
            throwDamaged(QStringLiteral("неверная таблица фраз |Phrases"));
        offset -= base;
    }
    const QByteArrayView rest = r.bytes(r.remaining());
    table.m_text = lz77Text ? decompressLz77(rest, textSize) : rest.toByteArray();
    table.checkOffsets(PhrasesFileName);
    return table;
}

// |PhrIndex stores phrase lengths as a bit stream, and the offsets are their running sum. The
// header's sizes are checked before anything is reserved from them.
PhraseTable PhraseTable::fromHall(QByteArrayView index, QByteArrayView image)
{
    ByteReader r(index, QStringLiteral("таблица фраз |PhrIndex"));
    r.skip(4); // magic
    const qint32 count = r.i32();
    r.skip(4); // compressed size
    const qint32 imageSize = r.i32();
    const qint32 imageStored = r.i32();
    r.skip(4);
    const int bitCount = r.u16() & 0x0F;
    r.skip(2);
    const QByteArrayView bits = r.bytes(r.remaining());
    // Every phrase takes at least one bit.
    if (count < 0 || imageSize < 0 || imageStored < 0 || qint64(count) > bits.size() * 8)
        throwDamaged(QStringLiteral("неверная таблица фраз |PhrIndex"));

    PhraseTable table;
    table.m_kind = Kind::Hall;
    table.m_offsets.reserve(count + 1);
    table.m_offsets.append(0);
    BitReader bit(bits);
    quint32 offset = 0;
    for (qint32 i = 0; i < count; ++i) {
        quint32 length = 1;
        // Each 1 bit adds 2^bitCount to the length and a 0 bit ends the run. The check inside the
        // loop stops a long run of ones before the length can overflow.
        while (bit.next()) {
            length += 1u << bitCount;
            if (length > quint32(imageSize))
                throwDamaged(QStringLiteral("неверная таблица фраз |PhrIndex"));
        }
        // The low bits of the length follow, smallest first; the first is read even if bitCount is
        // 0. With bitCount 4, the bits 1 0 1 0 1 0 give 1 + 16 + 1 + 4 = 22.
        for (int b = 0; b < 5; ++b)
            if ((b == 0 || bitCount > b) && bit.next())
                length += 1u << b;
        offset += length;
        if (offset > quint32(imageSize))
            throwDamaged(QStringLiteral("неверная таблица фраз |PhrIndex"));
        table.m_offsets.append(offset);
    }
    // Equal stored and unpacked sizes mean that the image is not compressed.
    if (imageStored != imageSize) {
        table.m_text = decompressLz77(image, imageSize);
    } else {
        if (image.size() < imageSize)
            throwDamaged(QStringLiteral("таблица фраз |PhrImage обрезана"));
        table.m_text = image.first(imageSize).toByteArray();
    }
    table.checkOffsets(PhraseImageFileName);
    return table;
}

// Rising offsets that end within the text are what lets phrase subtract and slice without checks
// of its own. This also catches an image that unpacked to less than was declared.
void PhraseTable::checkOffsets(const char *what) const
{
    for (qsizetype i = 1; i < m_offsets.size(); ++i)
        if (m_offsets[i] < m_offsets[i - 1] || m_offsets[i] > quint32(m_text.size()))
            throwDamaged(QStringLiteral("таблица фраз %1 выходит за конец своих данных")
                             .arg(QLatin1String(what)));
}

// The view points into m_text and is valid only while this table lives unchanged.
QByteArrayView PhraseTable::phrase(qsizetype index) const
{
    if (index < 0 || index >= count())
        phraseOutOfRange();
    const quint32 from = m_offsets[index];
    return QByteArrayView(m_text).sliced(from, m_offsets[index + 1] - from);
}

QByteArray PhraseTable::expand(QByteArrayView packed, qsizetype expandedSize) const
{
    switch (m_kind) {
    case Kind::Old: return expandOld(packed, expandedSize);
    case Kind::Hall: return expandHall(packed, expandedSize);
    case Kind::None: break;
    }
    throwDamaged(QStringLiteral("текст сжат фразами, но таблицы фраз нет"));
}

QByteArray PhraseTable::expandOld(QByteArrayView packed, qsizetype expandedSize) const
{
    BoundedText out(expandedSize, packed.size());
    for (qsizetype i = 0; i < packed.size(); ++i) {
        const uchar c = uchar(packed[i]);
        // Bytes 1 to 15 open a two-byte phrase reference; 0 and anything above 15 stand for
        // themselves.
        if (c == 0 || c > 15) {
            out.put(packed.sliced(i, 1));
            continue;
        }
        if (++i >= packed.size())
            throwDamaged(QStringLiteral("ссылка на фразу обрезана"));
        // The lowest bit of the code asks for a space after the phrase, the rest is the index.
        // Bytes 2 and 5 give 256 + 5 = 261: phrase 130 and a space.
        const unsigned code = (c - 1u) * 256u + uchar(packed[i]);
        out.put(phrase(code / 2));
        if (code & 1)
            out.put(" ");
    }
    return out.take();
}

QByteArray PhraseTable::expandHall(QByteArrayView packed, qsizetype expandedSize) const
{
    BoundedText out(expandedSize, packed.size());
    for (qsizetype i = 0; i < packed.size(); ++i) {
        const unsigned c = uchar(packed[i]);
        // The low bits of the first byte choose the token. Even bytes name phrases 0 to 127
        // directly.
        if ((c & 1) == 0) {
            out.put(phrase(c / 2));
        } else if ((c & 3) == 1) {
            if (++i >= packed.size())
                throwDamaged(QStringLiteral("ссылка на фразу обрезана"));
            // Two-byte references carry on at 128: bytes 1 and 0 give 64 + 64 + 0 = 128, and bytes
            // 5 and 10 give 320 + 64 + 10 = 394.
            out.put(phrase(c * 64 + 64 + uchar(packed[i])));
        } else if ((c & 7) == 3) {
            // A literal run: byte 19 gives 19 / 8 + 1 = 3 bytes to copy as they are.
            const qsizetype n = c / 8 + 1;
            if (i + 1 + n > packed.size())
                throwDamaged(QStringLiteral("текст раздела обрезан"));
            out.put(packed.sliced(i + 1, n));
            i += n;
        } else if ((c & 15) == 7) {
            // The high four bits hold the run length less one, so a run is 1 to 16 spaces, or zero
            // bytes in the branch below.
            out.fill(' ', c / 16 + 1);
        } else {
            out.fill('\0', c / 16 + 1);
        }
    }
    return out.take();
}

} // namespace winhelp
