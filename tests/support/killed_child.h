#pragma once

#include <QString>
#include <QStringList>

// Starts this test program as its child program `name` (see
// ORTAVIX_TEST_CHILD), which prints one number a line as it works; kills it
// with SIGKILL as soon as it has printed `lines` lines. Returns the last
// number read, or -1 when the child ended or fell silent before that.
qint64 killChildAfter(const QString &name, const QStringList &arguments, int lines);
