#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Writes a file whole in place of the old one (replaceFileWhole on the disk).
// One interface so that a benchmark can stand in a slow disk. Called from the
// day log's writer thread: an implementation must not touch anything the
// program's own thread uses.
class FileReplacer
{
public:
    virtual ~FileReplacer() = default;
    // The new file is the pieces one after the other. False, with error
    // saying why, when it fails; the old file then stays.
    virtual bool replace(const QString &path, const QList<QByteArrayView> &pieces,
                         QString &error) = 0;
};

class DiskFileReplacer final : public FileReplacer
{
public:
    bool replace(const QString &path, const QList<QByteArrayView> &pieces, QString &error) override;
};
