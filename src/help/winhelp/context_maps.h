#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <utility>

namespace winhelp {

// |CONTEXT: context hash -> topic offset, in hash order.
QList<std::pair<quint32, quint32>> readContextTree(QByteArrayView file);
// |CTXOMAP: context number -> topic offset.
QList<std::pair<quint32, quint32>> readContextNumbers(QByteArrayView file);
// WinHelp's hash of a context string, over its bytes in code page 1251.
quint32 hashContextName(QByteArrayView name);

} // namespace winhelp
