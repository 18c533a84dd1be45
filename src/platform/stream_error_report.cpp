/*
 * Prints each error line and flushes it at once; the filter turns A, A, B, A into A, B, A.
 */
#include "platform/stream_error_report.h"

#include "platform/system_error_text.h"

void StreamErrorReport::report(const QString &text)
{
    std::fprintf(m_stream, "ortavix: %s\n", withRussianErrorTexts(text).toUtf8().constData());
    std::fflush(m_stream);
}

void RepeatFilteredReport::report(const QString &text)
{
    if (text == m_last)
        return;
    m_last = text;
    m_next.report(text);
}
