/*
 * Reads numbers, byte ranges and strings from one bounded block, moving a position forward as it
 * goes. Reads check the remaining length before they move, and a failure throws HelpFileError with
 * the block's name.
 */
#include "help/winhelp/byte_reader.h"

#include "help/winhelp/help_file.h"

namespace winhelp {

void throwDamaged(const QString &detail)
{
    throw HelpFileError(QStringLiteral("Файл справки повреждён: %1").arg(detail).toStdString());
}

void ByteReader::failPastEnd() const
{
    throwDamaged(QStringLiteral("%1 выходит за конец своих данных").arg(m_what));
}

// Takes 64 bits so that a negative or huge count from the file is caught before it is narrowed to
// qsizetype.
void ByteReader::need(qint64 count) const
{
    if (count < 0 || count > remaining())
        failPastEnd();
}

void ByteReader::seek(qint64 pos)
{
    // The end itself is a valid position; just reading from there fails.
    if (pos < 0 || pos > m_data.size())
        failPastEnd();
    m_pos = qsizetype(pos);
}

void ByteReader::skip(qint64 count)
{
    need(count);
    m_pos += qsizetype(count);
}

quint8 ByteReader::u8()
{
    need(1);
    return quint8(m_data[m_pos++]);
}

quint16 ByteReader::u16()
{
    need(2);
    const auto *p = reinterpret_cast<const uchar *>(m_data.data() + m_pos);
    m_pos += 2;
    return quint16(p[0] | (p[1] << 8));
}

quint32 ByteReader::u32()
{
    need(4);
    const auto *p = reinterpret_cast<const uchar *>(m_data.data() + m_pos);
    m_pos += 4;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

QByteArrayView ByteReader::bytes(qint64 count)
{
    need(count);
    const QByteArrayView out = m_data.sliced(m_pos, qsizetype(count));
    m_pos += qsizetype(count);
    return out;
}

QByteArrayView ByteReader::cString(bool nulRequired)
{
    const qsizetype nul = m_data.indexOf('\0', m_pos);
    if (nul < 0) {
        if (nulRequired)
            failPastEnd();
        return bytes(remaining());
    }
    const QByteArrayView out = m_data.sliced(m_pos, nul - m_pos);
    m_pos = nul + 1;
    return out;
}

// The low bit of the first byte tells the length: clear means one byte, set means two. Byte 6
// gives 3; bytes 7 and 1 give 3 + 128 = 131.
quint16 ByteReader::compressedU16()
{
    const quint8 first = u8();
    if ((first & 1) == 0)
        return first / 2;
    return quint16(first / 2 + 128 * u8());
}

// Same layout with a bias that puts zero mid-range: byte 0x80 gives 64 - 64 = 0, and bytes 0x01,
// 0x80 give 128 * 128 - 16384 = 0.
qint16 ByteReader::compressedI16()
{
    const quint8 first = u8();
    if ((first & 1) == 0)
        return qint16(first / 2 - 64);
    return qint16(first / 2 + 128 * u8() - 16384);
}

// As compressedU16(), but in 16-bit units: words 7 and 1 give 3 + 32768 = 32771.
quint32 ByteReader::compressedU32()
{
    const quint16 first = u16();
    if ((first & 1) == 0)
        return first / 2;
    return quint32(first / 2) + 32768u * u16();
}

qint32 ByteReader::compressedI32()
{
    const quint16 first = u16();
    if ((first & 1) == 0)
        return qint32(first / 2) - 16384;
    return qint32(qint64(first / 2) + 32768 * qint64(u16()) - 67108864);
}

} // namespace winhelp
