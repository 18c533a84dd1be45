#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One option a program takes, as a row of its table.
struct OptionRow {
    QString name;            // "--port"
    bool takesValue = false; // "--name value" or "--name=value"; else "--name" alone
    // Keeps the value (empty for a flag). False when it is refused; fault
    // then says why in the option's own words, or stays empty for the
    // program to word it.
    std::function<bool(const QString &value, QString &fault)> take;
    // What to say when the value is missing; empty: the program words it.
    QString whenMissing;
};

// Why reading stopped, with what the program needs to word it.
struct OptionFault {
    enum class Kind { Unknown, MissingValue, FlagWithValue, BadValue };
    Kind kind = Kind::Unknown;
    QString name;  // as typed, before any '='
    QString typed; // the words taken, as typed: "--name=value" or "--name value"
    QString text;  // the option's own words, empty when it has none
};

// What to do with a word no row names: the desktop leaves it to Qt.
enum class UnknownWords { Refused, Skipped };

// Reads the words in order, each by the row of its name, up to the first
// fault. A value is the text after the first '=' or else the next word,
// whatever it looks like.
std::optional<OptionFault> readOptions(const QStringList &args, const QList<OptionRow> &rows,
                                       UnknownWords unknown);
