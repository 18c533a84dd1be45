#pragma once

#include <QString>
#include <QStringList>

// Compiles help source text into a help file at outputPath with the build's
// help compiler. On failure returns false with the compiler's message.
bool compileHelp(const QString &source, const QString &outputPath, const QStringList &options = {},
                 QString *message = nullptr);
