#include "platform/stream_error_report.h"

void StreamErrorReport::report(const QString &text)
{
    if (text == m_last)
        return;
    m_last = text;
    std::fprintf(m_stream, "ortavix: %s\n", text.toUtf8().constData());
    std::fflush(m_stream);
}
