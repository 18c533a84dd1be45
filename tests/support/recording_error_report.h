#pragma once

#include "platform/error_report.h"

#include <QStringList>

// Keeps every reported text, in order, for a test to read.
class RecordingErrorReport final : public ErrorReport
{
public:
    void report(const QString &text) override { texts.append(text); }
    QStringList texts;
};
