#pragma once

#include "platform/error_report.h"

#include <cstdio>

// Errors as lines on a stream (standard error for the service). A text that
// repeats the one before is not written again, so a step that fails at
// every tick gives one line; a different text in between lets it through.
class StreamErrorReport final : public ErrorReport
{
public:
    explicit StreamErrorReport(std::FILE *stream = stderr) : m_stream(stream) {}
    void report(const QString &text) override;

private:
    std::FILE *m_stream;
    QString m_last;
};
