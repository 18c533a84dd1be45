#include "daylog/day_journal.h"

#include "daylog/cp1251_lines.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QRegularExpression>

#include "daylog/detail_log_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1StringView Suffix(".journal");

} // namespace

QString journalPathOf(const QString &dayFilePath)
{
    return dayFilePath + Suffix;
}

QString journalNamePattern()
{
    return detailFileNamePattern() + QStringLiteral("\\.journal");
}

QString dayFilePathOfJournal(const QString &journalPath)
{
    return journalPath.endsWith(Suffix) ? journalPath.chopped(Suffix.size()) : QString();
}

bool readJournalLines(const QString &path, QStringList &lines, QString &error)
{
    lines.clear();
    if (fileKindOf(path) == FileKind::Missing)
        return true;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly, error))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    // A kill cannot cut a line (each is one write), but a power cut may
    // leave the last one without its end: such a line is dropped.
    qsizetype end = bytes.lastIndexOf("\r\n");
    lines = splitTextLines(decodeCp1251(QByteArrayView(bytes).first(end < 0 ? 0 : end + 2)));
    return true;
}

qsizetype journalLinesInFile(const QStringList &newestFirst, const QStringList &journal)
{
    if (newestFirst.isEmpty())
        return 0;
    const QString &top = newestFirst.first();
    for (qsizetype p = std::min(journal.size(), newestFirst.size()); p > 0; --p) {
        if (journal.at(p - 1) != top)
            continue;
        bool all = true;
        for (qsizetype i = 1; i < p && all; ++i)
            all = newestFirst.at(i) == journal.at(p - 1 - i);
        if (all)
            return p;
    }
    return 0;
}

DayJournal::~DayJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DayJournal::open(const QString &dayFilePath, QString &error)
{
    close();
    const QString path = journalPathOf(dayFilePath);
    QFile probe(path);
    if (!openRegularFile(probe, QIODevice::Append, error))
        return false;
    m_fd = ::fcntl(probe.handle(), F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    struct stat st;
    m_size = ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : 0;
    m_path = path;
    return true;
}

int DayJournal::duplicateDescriptor() const
{
    return m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
}

bool DayJournal::append(QStringView line, QString &error)
{
    const QByteArray bytes = encodeCp1251(line) + "\r\n";
    const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    if (n == ssize_t(bytes.size())) {
        m_size += n;
        return true;
    }
    error = n < 0 ? qt_error_string(errno) : QStringLiteral("записана часть строки");
    if (n > 0) // a cut line would end up glued to the next one
        (void)::ftruncate(m_fd, ::lseek(m_fd, 0, SEEK_END) - n);
    return false;
}

bool DayJournal::clear(QString &error)
{
    if (m_size == 0)
        return true;
    if (::ftruncate(m_fd, 0) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    m_size = 0;
    return true;
}

void DayJournal::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (m_size == 0)
        QFile::remove(m_path);
    m_path.clear();
}
