#pragma once

#include "help/winhelp/byte_reader.h"

#include <functional>

namespace winhelp {

// The B+ tree that several internal files are made of. Only the leaves are
// read, in key order: down the first index entry of each level, then along
// the leaves' chain.
class BTree
{
public:
    // what: the tree's name for error texts, e.g. "каталог внутренних файлов".
    BTree(QByteArrayView file, const QString &what);

    qint32 entryCount() const { return m_totalEntries; }
    // Calls readEntry once per leaf entry, with a reader over the entry's page
    // positioned at the entry; readEntry consumes exactly that entry.
    void forEachLeafEntry(const std::function<void(ByteReader &)> &readEntry) const;

private:
    QByteArrayView page(int number) const;

    QByteArrayView m_file;
    QString m_what;
    int m_pageSize = 0;
    int m_rootPage = 0;
    int m_totalPages = 0;
    int m_levels = 0;
    qint32 m_totalEntries = 0;
};

} // namespace winhelp
