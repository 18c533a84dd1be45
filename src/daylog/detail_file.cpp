#include "daylog/detail_file.h"

#include "daylog/cp1251_lines.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

bool DetailFile::exists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool DetailFile::createEmpty(const QString &path, QString &error)
{
    QFile file(path);
    // Append never cuts a file that appeared since the caller looked.
    return openRegularFile(file, QIODevice::Append, error);
}

bool DetailFile::listUntouched() const
{
    return m_lines.size() == m_seen.size() && m_lines.constData() == m_seen.constData();
}

bool DetailFile::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly, error))
        return false;
    // Read into a kept buffer: a fresh 7 MB allocation every half second
    // would cost more than the read. A new day's file starts small: the last
    // day's buffer goes.
    if (path != m_path)
        m_readBuffer = QByteArray();
    const qint64 size = file.size();
    m_readBuffer.resize(size);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(m_readBuffer.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    m_readBuffer.truncate(got);
    m_readBuffer.append(file.readAll()); // grown since size() was asked

    // Compared byte for byte rather than trusting size and time stamps: file
    // times are only as fine as the kernel's clock tick, and an edit of the
    // same size within one tick would go unseen.
    if (path == m_path && listUntouched() && !m_unsaved && m_readBuffer == m_fileBytes)
        return true;

    m_seen = QStringList();
    m_lines = splitTextLines(decodeCp1251(m_readBuffer));
    m_seen = m_lines;
    m_fileBytes = m_readBuffer;
    m_fileBytes.detach();
    // A file with other line ends reads the same but is written with CR LF.
    m_bytes = hasOnlyCrLfLineEnds(m_fileBytes) ? m_fileBytes : encodeCrLfLines(m_lines);
    m_path = path;
    m_unsaved = false;
    return true;
}

void DetailFile::editing()
{
    // Let go of our share so the list is edited in place rather than copied.
    m_seen = QStringList();
}

void DetailFile::edited()
{
    m_seen = m_lines;
    m_unsaved = true;
}

void DetailFile::setLine(qsizetype index, const QString &text)
{
    if (m_lines.at(index) == text)
        return;
    editing();
    const qsizetype start = crLfLineOffset(m_bytes, index);
    const qsizetype end = crLfLineOffset(QByteArrayView(m_bytes).sliced(start), 1) + start;
    m_bytes.replace(start, end - start, encodeCp1251(text) + "\r\n");
    m_lines[index] = text;
    edited();
}

void DetailFile::insertLine(qsizetype index, const QString &text)
{
    editing();
    m_bytes.insert(crLfLineOffset(m_bytes, index), encodeCp1251(text) + "\r\n");
    m_lines.insert(index, text);
    edited();
}

void DetailFile::replaceAll(const QStringList &lines)
{
    editing();
    m_lines = lines;
    m_bytes = encodeCrLfLines(m_lines);
    edited();
}

bool DetailFile::save(QString &error)
{
    // Tried: from here on the edits wait for the next save if this one fails.
    m_unsaved = false;
    if (m_bytes.constData() == m_fileBytes.constData() || m_bytes == m_fileBytes)
        return true;
    if (!replaceFileWhole(m_path, m_bytes, error))
        return false;
    m_fileBytes = m_bytes;
    return true;
}
