#include "pictures/metafile/metafile_dib.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>

namespace {
constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 BiBitfields = 3;
constexpr quint32 BiJpeg = 4;
constexpr quint32 BiPng = 5;

quint32 readU32(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.data() + at);
}

quint16 readU16(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.data() + at);
}

// The length of header plus colour table (and bit masks) at the start of a
// packed DIB; -1 when the header is not one we know.
qsizetype infoLength(QByteArrayView packed)
{
    if (packed.size() < 4)
        return -1;
    const quint32 headerSize = readU32(packed, 0);
    if (headerSize == CoreHeaderSize) {
        if (packed.size() < CoreHeaderSize)
            return -1;
        const quint16 bitCount = readU16(packed, 10);
        const qsizetype colours = bitCount <= 8 ? (qsizetype(1) << bitCount) : 0;
        return CoreHeaderSize + colours * 3;
    }
    if (headerSize < InfoHeaderSize || headerSize > 256 || packed.size() < headerSize)
        return -1;
    const quint16 bitCount = readU16(packed, 14);
    const quint32 compression = readU32(packed, 16);
    const quint32 used = readU32(packed, 32);
    qsizetype colours = used;
    if (colours == 0 && bitCount <= 8)
        colours = qsizetype(1) << bitCount;
    if (colours > 256)
        return -1;
    qsizetype masks = 0;
    if (compression == BiBitfields && headerSize == InfoHeaderSize)
        masks = 12;
    return headerSize + masks + colours * 4;
}
} // namespace

QImage dibToImage(QByteArrayView info, QByteArrayView bits)
{
    if (info.size() < 16)
        return {};
    const quint32 headerSize = readU32(info, 0);
    if (headerSize >= InfoHeaderSize && info.size() >= InfoHeaderSize) {
        const quint32 compression = readU32(info, 16);
        // These carry a whole JPEG or PNG stream as their bits.
        if (compression == BiJpeg || compression == BiPng)
            return QImage::fromData(bits);
    }
    // Qt reads bitmaps from BMP files: give the DIB the file header it lacks.
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    const quint32 total = quint32(14 + info.size() + bits.size());
    const quint32 offset = quint32(14 + info.size());
    qToLittleEndian<quint32>(total, file.data() + 2);
    qToLittleEndian<quint32>(offset, file.data() + 10);
    file.append(info.data(), info.size());
    file.append(bits.data(), bits.size());
    return QImage::fromData(file, "BMP");
}

QImage packedDibToImage(QByteArrayView packed)
{
    const qsizetype length = infoLength(packed);
    if (length < 0 || length > packed.size())
        return {};
    return dibToImage(packed.first(length), packed.sliced(length));
}

QImage dibToImageWithAlpha(QByteArrayView info, QByteArrayView bits)
{
    if (info.size() < qsizetype(InfoHeaderSize) || readU32(info, 0) < InfoHeaderSize)
        return dibToImage(info, bits);
    const auto width = qint32(readU32(info, 4));
    const auto height = qint32(readU32(info, 8));
    if (readU16(info, 14) != 32 || readU32(info, 16) != 0 || width <= 0 || height == 0 ||
        height == INT32_MIN)
        return dibToImage(info, bits);
    const qsizetype rows = std::abs(height);
    // Qt's BMP reader drops the alpha byte, so the rows are taken as they are.
    if (qint64(width) * 4 * rows > bits.size())
        return {};
    const QImage view(reinterpret_cast<const uchar *>(bits.data()), width, int(rows), width * 4,
                      QImage::Format_ARGB32_Premultiplied);
    return height > 0 ? view.mirrored() : view.copy();
}
