#pragma once

#include <QList>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h> // mode_t and the S_IF kinds nameKind gives

// Puts something other than a plain file under a name: "link" (to the file
// linkTarget), "directory", "fifo", "socket", "device" (a link to /dev/null)
// or "fifo link" (a link to a FIFO beside it).
bool makeSpecialName(const QString &kind, const QString &path, const QString &linkTarget);

// What lies under the name itself (a link is not followed).
mode_t nameKind(const QString &path);

// A name that something other than a plain file may take where the program
// reads or writes one, and why the program refuses it.
struct SpecialName {
    const char *row; // the test row
    QString kind;    // as makeSpecialName takes it
    QString reason;  // the refusal's reason; empty: a link to a plain file, used through the link
};

// Every kind makeSpecialName makes, the link to a plain file first.
const QList<SpecialName> &specialNames();

// The columns "kind" and "reason" and a row for each of specialNames().
void addSpecialNameRows();
#endif
