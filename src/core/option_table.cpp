/*
 * Walks the words once, matching each to a table row by exact name and passing its value to the
 * row's take function. Options before a fault have already been taken when reading stops, so
 * callers may be left with part of the settings.
 */
#include "core/option_table.h"

#include <algorithm>

std::optional<OptionFault> readOptions(const QStringList &args, const QList<OptionRow> &rows,
                                       UnknownWords unknown)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        const qsizetype eq = word.indexOf(u'=');
        // A word starting with '=' has no name before it and is looked up whole.
        const bool valueAfterEq = eq > 0;
        OptionFault fault{
            OptionFault::Kind::Unknown, valueAfterEq ? word.left(eq) : word, word, {}};
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const OptionRow &r) { return r.name == fault.name; });
        if (row == rows.end()) {
            // Just this word is passed over; a separate value after it is looked up as an option
            // next.
            if (unknown == UnknownWords::Skipped)
                continue;
            return fault;
        }
        QString value;
        if (!row->takesValue) {
            if (valueAfterEq) {
                fault.kind = OptionFault::Kind::FlagWithValue;
                return fault;
            }
        } else if (valueAfterEq) {
            value = word.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            // Moves i past the value so the loop does not read it as an option.
            value = args.at(++i);
            fault.typed = word + u' ' + value;
        } else {
            fault.kind = OptionFault::Kind::MissingValue;
            fault.text = row->whenMissing;
            return fault;
        }
        if (!row->take(value, fault.text)) {
            fault.kind = OptionFault::Kind::BadValue;
            return fault;
        }
    }
    return std::nullopt;
}
