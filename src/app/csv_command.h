#pragma once

#include <QString>

// `ortavix --csv DAYFILE`: the whole day file as CSV on standard output, and
// how many lines were skipped on standard error. A file that cannot be read
// or is not a day file: a message naming it by its full path and the fault
// on standard error, nothing on standard output, and 1 as the exit status.
int runCsvCommand(const QString &dayFilePath);
