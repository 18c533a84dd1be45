#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A secret named on the command line (a password, a token): the first line
// of a regular file that neither its group nor others may read. None when it
// cannot be had; error then says why, naming `option` and the file (never
// what the file holds).
std::optional<QByteArray> readSecretFile(const QString &path, const QString &option,
                                         QString &error);
