#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The broker's password: the first line of a regular file that neither its
// group nor others may read. None when it cannot be had; error then says why
// (never what the file holds).
std::optional<QByteArray> readMqttPasswordFile(const QString &path, QString &error);
// The same for any secret; the error names `option`.
std::optional<QByteArray> readSecretFile(const QString &path, const QString &option,
                                         QString &error);
