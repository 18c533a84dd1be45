#include "network/http_request.h"

#include <QCryptographicHash>
#include <QList>
#include <QUrl>
#include <algorithm>
#include <cstring>

namespace {

qsizetype headEnd(QByteArrayView buffer, qsizetype &terminatorLength)
{
    for (qsizetype i = 0; i + 1 < buffer.size(); ++i) {
        if (buffer[i] != '\n')
            continue;
        if (buffer[i + 1] == '\n') {
            terminatorLength = 2;
            return i;
        }
        if (buffer[i + 1] == '\r' && i + 2 < buffer.size() && buffer[i + 2] == '\n') {
            terminatorLength = 3;
            return i;
        }
    }
    return -1;
}

bool isToken(QByteArrayView word)
{
    if (word.isEmpty())
        return false;
    for (char c : word)
        if (!(QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80) &&
            !strchr("!#$%&'*+-.^_`|~", c))
            return false;
    return true;
}

} // namespace

HttpHeadParse parseHttpHead(QByteArrayView buffer)
{
    HttpHeadParse out;
    qsizetype terminator = 0;
    const qsizetype end =
        headEnd(buffer.first(std::min(buffer.size(), MaxHttpHeadBytes)), terminator);
    if (end < 0) {
        out.outcome =
            buffer.size() >= MaxHttpHeadBytes ? HttpHeadParse::TooLarge : HttpHeadParse::Incomplete;
        return out;
    }
    out.consumed = end + terminator;
    out.outcome = HttpHeadParse::Bad;
    QList<QByteArray> lines = buffer.first(end + 1).toByteArray().split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return out;
    const QList<QByteArray> words = lines.first().split(' ');
    if (words.size() != 3 || !isToken(words[0]) || !words[1].startsWith('/'))
        return out;
    const QByteArray &version = words[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return out;
    HttpRequest &request = out.request;
    request.method = words[0];
    const qsizetype mark = words[1].indexOf('?');
    const QByteArray rawPath = mark < 0 ? words[1] : words[1].left(mark);
    request.path = QUrl::fromPercentEncoding(rawPath);
    if (mark >= 0)
        request.query = QUrlQuery(QString::fromUtf8(words[1].mid(mark + 1)));
    bool keepAlive = version == "HTTP/1.1";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return out;
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "authorization") {
            request.authorization = value;
        } else if (name == "connection") {
            const QByteArray v = value.toLower();
            if (v.contains("close"))
                keepAlive = false;
            else if (v.contains("keep-alive"))
                keepAlive = true;
        } else if (name == "transfer-encoding") {
            out.outcome = HttpHeadParse::HasBody;
            return out;
        } else if (name == "content-length") {
            bool ok = false;
            if (value.toLongLong(&ok) != 0 || !ok) {
                out.outcome = HttpHeadParse::HasBody;
                return out;
            }
        }
    }
    request.keepAlive = keepAlive;
    out.outcome = HttpHeadParse::Complete;
    return out;
}

bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    // Equal-length digests, compared without an early way out.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char differ = 0;
    for (qsizetype i = 0; i < da.size(); ++i)
        differ |= uchar(da[i]) ^ uchar(db[i]);
    return differ == 0;
}
