/*
 * Reads a secret as the first line of a file, after checking on the open descriptor that it is a
 * regular file its group and others may not read. Each refusal closes the descriptor and returns
 * nullopt with a text that begins with the option's name.
 */
#include "platform/secret_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readSecretFile(const QString &path, const QString &option, QString &error)
{
    // The rights are those of the file read, not of a name that may change
    // between a look and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QStringLiteral("%1: не удаётся открыть %2: %3")
                    .arg(option, path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1: %2 не обычный файл").arg(option, path);
        return std::nullopt;
    }
    // Either read bit is enough to refuse: 0640 and 0604 fail, 0600 passes.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        ::close(fd);
        error = QStringLiteral("%1: файл %2 могут читать другие; оставьте его только "
                               "владельцу (chmod 600)")
                    .arg(option, path);
        return std::nullopt;
    }
    QFile file;
    QByteArray text;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        text = file.read(4096);
    else
        ::close(fd);
    // "abc\r\n" is cut to "abc\r" here and to "abc" below; text with no newline is kept whole.
    const qsizetype end = text.indexOf('\n');
    if (end >= 0)
        text.truncate(end);
    if (text.endsWith('\r'))
        text.chop(1);
    return text;
}
