#include "daylog/cp1251_lines.h"

#include "core/app_error.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace {
constexpr char CodePage[] = "windows-1251";

[[noreturn]] void codePageMissing()
{
    throw AppError(QStringLiteral("Кодировка windows-1251 недоступна"));
}
} // namespace

// Opening a converter costs more than converting a line, and the log
// converts one a second: each thread keeps its own. A single-byte code page
// carries no state from one call to the next.
QByteArray encodeCp1251(QStringView text)
{
    thread_local QStringEncoder encoder(CodePage);
    if (!encoder.isValid())
        codePageMissing();
    return encoder.encode(text);
}

QString decodeCp1251(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder(CodePage);
    if (!decoder.isValid())
        codePageMissing();
    return decoder.decode(bytes);
}

QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    const QChar *p = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

QByteArray encodeCrLfLines(const QStringList &lines, qsizetype from, qsizetype count)
{
    const qsizetype end = count < 0 ? lines.size() : qMin(lines.size(), from + count);
    QString text;
    qsizetype length = 0;
    for (qsizetype i = from; i < end; ++i)
        length += lines[i].size() + 2;
    text.reserve(length);
    for (qsizetype i = from; i < end; ++i) {
        text += lines[i];
        text += QLatin1String("\r\n");
    }
    return encodeCp1251(text);
}

bool hasOnlyCrLfLineEnds(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    // Walk from one CR or LF to the next; each must be a CR directly followed
    // by LF.
    while (p < end) {
        const void *cr = std::memchr(p, '\r', size_t(end - p));
        const char *stop = cr ? static_cast<const char *>(cr) : end;
        if (std::memchr(p, '\n', size_t(stop - p)))
            return false;
        if (!cr)
            return bytes.isEmpty() || bytes.endsWith("\r\n");
        if (stop + 1 >= end || stop[1] != '\n')
            return false;
        p = stop + 2;
    }
    return true;
}

qsizetype crLfLineOffset(QByteArrayView bytes, qsizetype n)
{
    qsizetype offset = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"), offset);
        if (end < 0)
            return -1;
        offset = end + 2;
    }
    return offset;
}
