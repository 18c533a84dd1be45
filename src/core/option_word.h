#pragma once

#include <QString>
#include <QStringList>

// One option of a command line: "--name=value" or "--name value".
struct OptionWord {
    QString name;
    QString value;
    bool valueGiven = false; // after '=', or taken from the next word
};

// The word at args[i], split at its first '=' when it has a name before it.
OptionWord optionWordAt(const QStringList &args, qsizetype i);

// Gives the word its value: the one after '=', else the next word, which i
// then moves on to. False when there is none.
bool takeOptionValue(const QStringList &args, qsizetype &i, OptionWord &word);
