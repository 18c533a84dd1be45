#pragma once

#include <QByteArrayView>
#include <QHash>
#include <optional>

namespace winhelp {

// The file header and the directory of internal files ("|SYSTEM", "|TOPIC" ...).
// The views point into the bytes given, which must outlive this object.
class InternalFiles
{
public:
    explicit InternalFiles(QByteArrayView helpFile);

    std::optional<QByteArrayView> find(const QByteArray &name) const;
    QByteArrayView require(const QByteArray &name) const;

private:
    QByteArrayView fileAt(qint64 offset, const QString &what) const;

    QByteArrayView m_bytes;
    QHash<QByteArray, QByteArrayView> m_files;
};

} // namespace winhelp
