/*
 * Reads the two tables that lead to topic offsets, one a B+ tree keyed by hash and one a flat
 * counted array, and computes the hash of a context name.
 */
#include "help/winhelp/context_maps.h"

#include "help/winhelp/btree.h"
#include "help/winhelp/format.h"

namespace winhelp {

using namespace winhelp_format;

QList<std::pair<quint32, quint32>> readContextTree(QByteArrayView file)
{
    QList<std::pair<quint32, quint32>> entries;
    const BTree tree(file, QLatin1String(ContextFileName));
    // An entry takes 8 bytes, so the file's size caps the reservation whatever count the header
    // claims.
    entries.reserve(qMin<qsizetype>(tree.entryCount(), file.size() / 8));
    tree.forEachLeafEntry([&](ByteReader &entry) {
        const quint32 hash = entry.u32();
        entries.append({hash, entry.u32()});
    });
    return entries;
}

QList<std::pair<quint32, quint32>> readContextNumbers(QByteArrayView file)
{
    ByteReader r(file, QLatin1String(ContextMapFileName));
    const int count = r.u16();
    QList<std::pair<quint32, quint32>> entries;
    entries.reserve(qMin<qsizetype>(count, r.remaining() / 8));
    for (int i = 0; i < count; ++i) {
        const quint32 number = r.u32();
        entries.append({number, r.u32()});
    }
    return entries;
}

quint32 hashContextName(QByteArrayView name)
{
    if (name.isEmpty())
        return EmptyContextHash;
    quint32 hash = 0;
    for (char c : name) {
        // The uchar cast keeps bytes from 0x80 up from becoming negative indexes. A negative
        // weight wraps modulo 2^32, as the unsigned hash does.
        const qint32 value = ContextHashWeights[uchar(c)];
        hash = hash * ContextHashFactor + quint32(value);
    }
    return hash;
}

} // namespace winhelp
