/*
 * Checks the header of a help file and indexes its internal files by name. The directory is itself
 * an internal file holding a B-tree, so the constructor finds it with the same fileAt that it then
 * uses for each entry. The map keeps views, not copies, and find and require only look names up in
 * it.
 */
#include "help/winhelp/internal_files.h"

#include "help/winhelp/btree.h"
#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"
#include "help/winhelp/help_file.h"

namespace winhelp {

using namespace winhelp_format;

InternalFiles::InternalFiles(QByteArrayView helpFile) : m_bytes(helpFile)
{
    ByteReader header(helpFile, QStringLiteral("заголовок файла"));
    // The size test comes first so that a file too short for the magic number is reported as not
    // being a help file.
    if (helpFile.size() < 4 || header.u32() != FileMagic)
        throw HelpFileError("Это не файл справки Windows");
    const quint32 directoryStart = header.u32();
    header.skip(4); // free list
    const quint32 entireSize = header.u32();
    // Only a file shorter than its header claims is refused; extra bytes at the end are accepted.
    if (entireSize > quint32(helpFile.size()))
        throwDamaged(QStringLiteral("файл обрезан"));

    const QString directoryName = QStringLiteral("каталог внутренних файлов");
    const BTree directory(fileAt(directoryStart, directoryName), directoryName);
    directory.forEachLeafEntry([&](ByteReader &entry) {
        const QByteArray name = entry.cString().toByteArray();
        const quint32 offset = entry.u32();
        // Each entry is bounds-checked here, so one bad entry fails the whole file even if nobody
        // asks for it.
        m_files.insert(name, fileAt(offset, QString::fromLatin1(name)));
    });
}

QByteArrayView InternalFiles::fileAt(qint64 offset, const QString &what) const
{
    if (offset < FileHeaderSize || offset > m_bytes.size() - InternalFileHeaderSize)
        throwDamaged(QStringLiteral("%1 начинается за концом файла").arg(what));
    ByteReader header(m_bytes.sliced(offset, InternalFileHeaderSize), what);
    header.skip(4); // reserved space
    const qint64 used = header.i32();
    // Subtracting from the real size, after the offset has been checked, keeps the comparison free
    // of overflow.
    if (used < 0 || used > m_bytes.size() - offset - InternalFileHeaderSize)
        throwDamaged(QStringLiteral("%1 выходит за конец файла").arg(what));
    return m_bytes.sliced(offset + InternalFileHeaderSize, qsizetype(used));
}

std::optional<QByteArrayView> InternalFiles::find(const QByteArray &name) const
{
    const auto it = m_files.constFind(name);
    if (it == m_files.constEnd())
        return std::nullopt;
    return *it;
}

QByteArrayView InternalFiles::require(const QByteArray &name) const
{
    const auto file = find(name);
    if (!file)
        throwDamaged(QStringLiteral("нет внутреннего файла %1").arg(QString::fromLatin1(name)));
    return *file;
}

} // namespace winhelp
