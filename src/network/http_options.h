#pragma once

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

enum class HttpOptionTaken { NotOurs, Taken, BadValue };

// Takes args[i] when it is one of the options above, with its value as the
// next word or after '='; i is left on the last word taken. On a bad value,
// error says which option and why.
HttpOptionTaken takeHttpOption(const QStringList &args, qsizetype &i, HttpOptions &options,
                               QString &error);

// A token file or a host name without "--http"; empty when the options fit.
QString httpOptionsConflict(const HttpOptions &options);

// What to say on standard error before listening: a warning when the server
// would listen beyond this machine without a token; empty otherwise.
QString httpExposureWarning(const HttpOptions &options);

// The usage lines of the options.
extern const char *const HttpOptionsUsage;
