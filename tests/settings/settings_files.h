/*
 * Gives the settings tests raw access to Ortavix.dat in the current directory, so they can inspect
 * and plant bytes without the program's own reader and writer.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// The settings file of the test's working directory, as bytes.
inline QString settingsPath()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Ortavix.dat"));
}

inline QByteArray readSettingsBytes()
{
    QFile f(settingsPath());
    // A file that cannot be opened looks the same as an empty one to the caller.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeSettingsBytes(const QByteArray &bytes)
{
    QFile f(settingsPath());
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
