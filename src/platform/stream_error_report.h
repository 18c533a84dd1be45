#pragma once

#include "platform/error_report.h"

#include <QString>
#include <cstdio>

// Lines on a stream (standard error for the service), "ortavix: " first,
// with the system's English error texts put in Russian. Every line is
// written: the service says each thing once by itself.
class StreamErrorReport final : public ErrorReport
{
public:
    explicit StreamErrorReport(std::FILE *stream = stderr) : m_stream(stream) {}
    void report(const QString &text) override;

private:
    std::FILE *m_stream;
};

// Passes a text on unless it repeats the one before, so a step that fails
// at every tick gives one line; a different text in between lets it through.
class RepeatFilteredReport final : public ErrorReport
{
public:
    explicit RepeatFilteredReport(ErrorReport &next) : m_next(next) {}
    void report(const QString &text) override;

private:
    ErrorReport &m_next;
    QString m_last;
};
