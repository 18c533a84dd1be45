/*
 * Checks a B+ tree's header once, then walks its leaves and lets the caller decode each entry. The
 * constructor proves that all pages lie inside the file, and page() relies on that when it cuts
 * one out. The walk goes down from the root to the first leaf and follows the next-page links; any
 * inconsistency throws.
 */
#include "help/winhelp/btree.h"

#include "help/winhelp/format.h"

#include <QSet>

namespace winhelp {

using namespace winhelp_format;

namespace {
constexpr int MaxLevels = 16;
} // namespace

BTree::BTree(QByteArrayView file, const QString &what) : m_file(file), m_what(what)
{
    ByteReader r(file, QStringLiteral("заголовок дерева (%1)").arg(what));
    if (r.u16() != BTreeMagic)
        throwDamaged(QStringLiteral("неверная метка дерева (%1)").arg(what));
    r.skip(2); // flags
    m_pageSize = r.u16();
    r.skip(BTreeStructureSize + 2 + 2); // structure, must-be-zero, page splits
    m_rootPage = r.i16();
    r.skip(2); // must be -1
    m_totalPages = r.i16();
    m_levels = r.i16();
    m_totalEntries = r.i32();
    if (m_pageSize < BTreeLeafHeaderSize || m_totalPages < 0 || m_levels < 0 ||
        m_levels > MaxLevels || m_totalEntries < 0)
        throwDamaged(QStringLiteral("неверный заголовок дерева (%1)").arg(what));
    // Computed in 64 bits. Once this holds, page() needs to check only the page number.
    if (qint64(BTreeHeaderSize) + qint64(m_totalPages) * m_pageSize > file.size())
        throwDamaged(QStringLiteral("страницы дерева (%1) выходят за конец файла").arg(what));
    // A tree without levels has no pages to walk, so it must claim no entries.
    if (m_levels == 0 && m_totalEntries != 0)
        throwDamaged(QStringLiteral("неверный заголовок дерева (%1)").arg(what));
}

QByteArrayView BTree::page(int number) const
{
    if (number < 0 || number >= m_totalPages)
        throwDamaged(QStringLiteral("ссылка на несуществующую страницу дерева (%1)").arg(m_what));
    return m_file.sliced(BTreeHeaderSize + qsizetype(number) * m_pageSize, m_pageSize);
}

void BTree::forEachLeafEntry(const std::function<void(ByteReader &)> &readEntry) const
{
    if (m_levels == 0)
        return;
    // Every page is visited at most once, so a damaged tree that points back
    // into itself ends in an error instead of an endless walk.
    QSet<int> visited;
    const auto visit = [&](int number) {
        if (visited.contains(number))
            throwDamaged(QStringLiteral("дерево (%1) зациклено").arg(m_what));
        visited.insert(number);
        return page(number);
    };
    int current = m_rootPage;
    // Levels include the leaves: with three levels the loop passes two index pages and current
    // ends on the first leaf.
    for (int level = 1; level < m_levels; ++level) {
        ByteReader index(visit(current), QStringLiteral("страница дерева (%1)").arg(m_what));
        // Skips the free-byte and entry counts, 4 of the header's 6 bytes, to reach the first
        // child.
        index.skip(BTreeIndexHeaderSize - 2);
        current = index.i16(); // the page before the first entry's
    }
    const QString pageName = QStringLiteral("страница дерева (%1)").arg(m_what);
    qint64 seen = 0;
    // A negative page number ends the chain.
    while (current >= 0) {
        // The reader spans just this page, so an entry that runs past the page's end throws
        // instead of reading into the next one.
        ByteReader leaf(visit(current), pageName);
        leaf.skip(2); // free bytes
        const int entries = leaf.i16();
        leaf.skip(2); // previous page
        const int next = leaf.i16();
        if (entries < 0)
            throwDamaged(QStringLiteral("неверная страница дерева (%1)").arg(m_what));
        for (int i = 0; i < entries; ++i)
            readEntry(leaf);
        seen += entries;
        current = next;
    }
    // Catches a chain that ends early as well as one with more entries than the header announced.
    if (seen != m_totalEntries)
        throwDamaged(QStringLiteral("в дереве (%1) не хватает записей").arg(m_what));
}

} // namespace winhelp
