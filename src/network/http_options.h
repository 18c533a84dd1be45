#pragma once

#include "core/option_table.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The HTTP options both programs take. The server is off without "--http".
struct HttpOptions {
    bool enabled = false;
    QHostAddress address{QHostAddress::LocalHost}; // "--http [ADDR:]PORT"
    quint16 port = 0;                              // 0: any free port (tests)
    QString tokenFile;                             // "--http-token-file"
    QStringList hostNames;                         // "--http-host", each time given
};

// The rows of the options above, setting options. Each fault names its
// option and says why.
QList<OptionRow> httpOptionRows(HttpOptions &options);

// A token file or a host name without "--http"; empty when the options fit.
QString httpOptionsConflict(const HttpOptions &options);

// What to say on standard error before listening: a warning when the server
// would listen beyond this machine without a token; empty otherwise.
QString httpExposureWarning(const HttpOptions &options);

// The usage lines of the options.
extern const char *const HttpOptionsUsage;
