#include "daylog/day_file_pieces.h"

#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"
#include "platform/regular_file.h"

#include <algorithm>

namespace {

// The lines of bytes as they stand, each without its CR LF or LF.
QList<QByteArrayView> linesOf(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
        from = end + 1;
    }
    return lines;
}

} // namespace

bool DayFilePieces::open(const QString &path, QString &error)
{
    m_file.setFileName(path);
    if (!openRegularFile(m_file, QIODevice::ReadOnly | QIODevice::Unbuffered, error))
        return false;
    const qint64 size = m_file.size();
    // The header's six lines, and the file's newest lines for the journal's
    // sake: a journal holds 64 KB or little more.
    const QByteArray head = m_file.read(std::min<qint64>(size, 128 * 1024));
    if (m_file.error() != QFileDevice::NoError) {
        error = m_file.errorString();
        return false;
    }
    if (!startsAsDayFile(head, size)) {
        error = QStringLiteral("не файл детализации");
        return false;
    }
    qint64 at = 0;
    for (int line = 0; line < DetailHeaderSize && at >= 0; ++line) {
        const qsizetype end = head.indexOf('\n', at);
        at = end < 0 ? -1 : end + 1;
    }
    m_dataStart = at < 0 ? size : at; // fewer than six lines: nothing after them
    m_unread = m_unreadAtOpen = size;

    QStringList journal;
    QString journalError;
    // A journal that cannot be read only costs its seconds, as for loadDayFile.
    if (readJournalLines(journalPathOf(path), journal, journalError) && !journal.isEmpty()) {
        QStringList newestFirst;
        if (at >= 0)
            for (QByteArrayView line : linesOf(QByteArrayView(head).sliced(at)))
                if (newestFirst.size() < journal.size())
                    newestFirst << QString::fromLatin1(line);
        m_journal = journal.mid(journalLinesInFile(newestFirst, journal));
    }
    return true;
}

void DayFilePieces::take(QStringView line, std::vector<Point> &points)
{
    if (isDaySeparatorLine(line)) {
        m_separatorSeen = true;
        return;
    }
    Point p;
    if (!parseDayDataLine(line, p.point))
        return; // a line that does not parse is skipped, as loadDayFile does
    p.startsRun = m_separatorSeen && m_pointGiven;
    m_separatorSeen = false;
    m_pointGiven = true;
    points.push_back(p);
}

bool DayFilePieces::next(std::vector<Point> &points)
{
    points.clear();
    if (m_failed)
        return false;
    if (m_unread > m_dataStart) {
        const qint64 from = std::max(m_dataStart, m_unread - PieceBytes);
        QByteArray piece(m_unread - from, Qt::Uninitialized);
        if (!m_file.seek(from) || m_file.read(piece.data(), piece.size()) != piece.size()) {
            m_failed = true;
            return false;
        }
        m_unread = from;
        piece += m_carry;
        // The piece's first line may have begun in the piece before it.
        qsizetype whole = 0;
        if (from > m_dataStart) {
            const qsizetype end = piece.indexOf('\n');
            whole = end < 0 ? piece.size() : end + 1;
            m_carry = piece.first(whole);
            if (m_carry.size() > LongestLine)
                m_carry.clear(); // skipped whole, like any line that does not parse
        } else {
            m_carry.clear();
        }
        // Newest first in the file: read backwards, they come oldest first.
        const QList<QByteArrayView> lines = linesOf(QByteArrayView(piece).sliced(whole));
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            take(QString::fromLatin1(*line), points);
        return true;
    }
    if (!m_journalGiven) {
        m_journalGiven = true;
        for (const QString &line : std::as_const(m_journal))
            take(line, points);
        m_journal.clear();
        return true;
    }
    return false;
}
