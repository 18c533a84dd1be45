/*
 * Cuts the file into its blocks, decompresses them once in the constructor where needed, then
 * walks the chain of links and hands them to a visitor. A position goes through placeOf() to a
 * block and an offset in its data, and read() gathers bytes from there on across block ends. The
 * two numbering schemes, before 3.1 and from 3.1 on, differ in placeOf() and in how the next link
 * is found. A link must start behind the one before it, which keeps the walk finite on damaged
 * data.
 */
#include "help/winhelp/topic_stream.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"
#include "help/winhelp/lz77.h"

namespace winhelp {

using namespace winhelp_format;

namespace {
[[noreturn]] void linkPastEnd()
{
    throwDamaged(QStringLiteral("запись |TOPIC выходит за конец данных"));
}
} // namespace

// The phrase table is kept by reference and must outlive the stream.
TopicStream::TopicStream(QByteArrayView file, const SystemInfo &system, const PhraseTable &phrases)
    : m_blockSize(system.topicBlockSize()), m_decompressSize(system.decompressSize()),
      m_before31(system.before31()), m_phrases(phrases)
{
    // Rounded up, so a short last block counts: 10000 bytes in blocks of 4096 make 3, the last of
    // 1808. An empty file makes none.
    const qsizetype count = (file.size() + m_blockSize - 1) / m_blockSize;
    m_blocks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView block =
            file.sliced(i * m_blockSize)
                .first(qMin<qsizetype>(m_blockSize, file.size() - i * m_blockSize));
        if (block.size() < TopicBlockHeaderSize)
            throwDamaged(QStringLiteral("блок |TOPIC обрезан"));
        const QByteArrayView data = block.sliced(TopicBlockHeaderSize);
        m_blocks.append(system.lz77() ? decompressLz77(data, m_decompressSize)
                                      : data.toByteArray());
        m_totalSize += m_blocks.last().size();
    }
}

TopicStream::Place TopicStream::placeOf(quint32 position) const
{
    if (m_before31) {
        // WinHelp 3.0 counts in |TOPIC's own bytes, block headers included.
        const qsizetype offset = qsizetype(position % quint32(m_blockSize)) - TopicBlockHeaderSize;
        if (offset < 0)
            throwDamaged(QStringLiteral("ссылка на запись |TOPIC внутри заголовка блока"));
        return {int(position / quint32(m_blockSize)), offset};
    }
    if (position < TopicBlockHeaderSize)
        throwDamaged(QStringLiteral("неверная ссылка на запись |TOPIC"));
    // From 3.1 on, one header's length is counted, at the very start. With 16384 bytes per block
    // and 12-byte headers, 16496 becomes 16484, which is block 1, offset 100.
    const quint32 relative = position - TopicBlockHeaderSize;
    return {int(relative / quint32(m_decompressSize)),
            qsizetype(relative % quint32(m_decompressSize))};
}

QByteArray TopicStream::read(Place place, qint64 length) const
{
    // Checked before the reserve, so that a damaged length cannot ask for a huge buffer.
    if (length < 0 || length > m_totalSize)
        linkPastEnd();
    QByteArray out;
    out.reserve(qsizetype(length));
    int block = place.block;
    qsizetype offset = place.offset;
    while (length > 0) {
        // An offset right at the end of a block is allowed: nothing is taken there and reading
        // goes on in the next block.
        if (block < 0 || block >= m_blocks.size() || offset > m_blocks[block].size())
            linkPastEnd();
        const QByteArray &data = m_blocks[block];
        const qsizetype take = qMin<qint64>(length, data.size() - offset);
        out.append(data.constData() + offset, take);
        length -= take;
        ++block;
        offset = 0;
    }
    return out;
}

void TopicStream::forEachLink(const std::function<void(const TopicLink &)> &visit) const
{
    if (m_blocks.isEmpty())
        return;
    quint32 position = TopicBlockHeaderSize;
    while (true) {
        const Place place = placeOf(position);
        // The reader only views its bytes: they must outlive it.
        const QByteArray headerBytes = read(place, TopicLinkHeaderSize);
        ByteReader header(headerBytes, QStringLiteral("запись |TOPIC"));
        const quint32 blockSize = header.u32();
        const quint32 dataLen2 = header.u32();
        header.skip(4); // previous link
        const quint32 next = header.u32();
        const quint32 dataLen1 = header.u32();
        TopicLink link;
        link.block = place.block;
        link.type = header.u8();
        // These limits make the slices below fit, and give the link a size of at least its header,
        // so that the next one lies further on.
        if (dataLen1 < TopicLinkHeaderSize || blockSize < dataLen1 || blockSize > m_totalSize)
            throwDamaged(QStringLiteral("неверные размеры записи |TOPIC"));
        const QByteArray whole = read(place, blockSize);
        link.linkData1 = whole.sliced(TopicLinkHeaderSize, dataLen1 - TopicLinkHeaderSize);
        const QByteArrayView stored = QByteArrayView(whole).sliced(dataLen1);
        // dataLen2 is the size after phrase expansion. With 80 bytes stored, 120 means they are
        // compressed; 75 means plain text with 5 bytes to spare.
        if (dataLen2 > quint32(stored.size()))
            link.linkData2 = m_phrases.expand(stored, dataLen2);
        else
            link.linkData2 = stored.first(dataLen2).toByteArray();

        quint32 following = 0;
        if (m_before31) {
            // Relative, and always forwards.
            const qint32 step = qint32(next);
            link.last = step <= 0;
            if (!link.last && quint32(step) < blockSize)
                throwDamaged(QStringLiteral("записи |TOPIC перекрываются"));
            // Summed in 64 bits: in 32 the position could wrap round and send the chain back.
            if (quint64(position) + quint32(qMax(step, 0)) > 0xFFFFFFFFu)
                linkPastEnd();
            following = position + quint32(qMax(step, 0));
        } else {
            link.last = next == 0 || next == Nowhere;
            following = next;
            // The next link starts behind this one's bytes: a chain that turns
            // back or overlaps is damaged (and would never end).
            if (!link.last && quint64(next) < quint64(position) + blockSize)
                throwDamaged(QStringLiteral("цепочка записей |TOPIC зациклена"));
        }
        visit(link);
        if (link.last)
            return;
        position = following;
    }
}

} // namespace winhelp
