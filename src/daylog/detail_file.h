#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One day's detail file and the list of lines that mirrors it. The file is
// the lasting copy; the list is its working copy. A full day's file is
// megabytes and turning its bytes into lines and back is what costs, so the
// list and the bytes are kept between steps: every load reads the file, but
// decodes it only when its bytes differ from the ones last read or written
// (or the list was changed by someone else), and a save writes only when the
// bytes would change. Edits near the top of the file patch the kept bytes
// instead of encoding the whole list again.
class DetailFile
{
public:
    explicit DetailFile(QStringList &lines) : m_lines(lines) {}

    // Anything under the name, a directory included.
    static bool exists(const QString &path);

    // Creates an empty file under the name unless something is there already.
    bool createEmpty(const QString &path, QString &error);

    // Makes the list the file's lines. Keeps the list as it is when neither
    // the file nor the list changed since the last load or save, which also
    // keeps edits whose save failed. Edits no save was tried for (a step that
    // ended early) are dropped. On a read error the list is left alone.
    bool load(const QString &path, QString &error);

    // Edits of the list after a load; they keep the bytes in step. Cheap for
    // lines near the top, which is where the log edits.
    void setLine(qsizetype index, const QString &text);
    void insertLine(qsizetype index, const QString &text);
    void replaceAll(const QStringList &lines);

    // Writes the list back when its bytes differ from the file's: to a
    // temporary file beside it, renamed over it, so the old file stays whole
    // until the new one is complete. A failed save keeps the edits for the
    // next one.
    bool save(QString &error);

private:
    bool listUntouched() const;
    void editing();
    void edited();

    QStringList &m_lines;
    QStringList m_seen;     // shares m_lines' data as long as nobody else changed it
    QByteArray m_bytes;     // m_lines in code page 1251 with CR LF
    QByteArray m_fileBytes; // the file as last read or written
    QByteArray m_readBuffer;
    QString m_path;         // empty until the first successful load
    bool m_unsaved = false; // edited since the last load or save attempt
};
