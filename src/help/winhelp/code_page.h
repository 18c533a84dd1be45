#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace winhelp {

// The name of the code page (for QStringDecoder) that a Windows character
// set (ANSI_CHARSET 0, RUSSIAN_CHARSET 204 ...) or, failing that, a locale
// id stands for. Without either, Western (windows-1252).
QByteArray codePageFor(std::optional<int> charset, std::optional<quint16> lcid);

} // namespace winhelp
