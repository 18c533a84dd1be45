#pragma once

#include <QString>

// `ortavix --csv DAYFILE`: the whole day file as CSV on standard output.
// A file that cannot be read: a message naming it and the fault on standard
// error, nothing on standard output, and 1 as the exit status.
int runCsvCommand(const QString &dayFilePath);
