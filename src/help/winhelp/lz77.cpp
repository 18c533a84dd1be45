#include "help/winhelp/lz77.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"

namespace winhelp {

using namespace winhelp_format;

QByteArray decompressLz77(QByteArrayView input, qsizetype outputLimit)
{
    // Each input byte gives at most half a longest match: no reservation
    // beyond that, whatever size the file claims.
    QByteArray out;
    out.reserve(qMin(outputLimit, input.size() * (Lz77MaxMatch / 2) + 16));
    const auto *in = reinterpret_cast<const uchar *>(input.data());
    const qsizetype end = input.size();
    qsizetype i = 0;
    while (i < end && out.size() < outputLimit) {
        const uchar flags = in[i++];
        for (int bit = 0; bit < 8 && out.size() < outputLimit; ++bit) {
            if ((flags & (1 << bit)) == 0) {
                if (i >= end)
                    return out;
                out.append(char(in[i++]));
                continue;
            }
            if (i + 2 > end)
                return out;
            const unsigned word = in[i] | (in[i + 1] << 8);
            i += 2;
            const qsizetype distance = (word & (Lz77WindowSize - 1)) + 1;
            const qsizetype length = qMin<qsizetype>((word >> Lz77DistanceBits) + Lz77MinMatch,
                                                     outputLimit - out.size());
            qsizetype from = out.size() - distance;
            if (from < 0)
                throwDamaged(QStringLiteral("сжатые данные ссылаются до своего начала"));
            // Byte by byte: a reference may overlap the bytes it produces.
            for (qsizetype k = 0; k < length; ++k)
                out.append(out.at(from++));
        }
    }
    return out;
}

} // namespace winhelp
