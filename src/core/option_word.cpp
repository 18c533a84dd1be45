/*
 * Splits a word at '=' and, when that gave no value, takes the next one. The caller's index moves
 * only in that second case, so its loop skips the word used.
 */
#include "core/option_word.h"

OptionWord optionWordAt(const QStringList &args, qsizetype i)
{
    const QString &text = args.at(i);
    OptionWord word{text, QString(), false};
    if (const qsizetype eq = text.indexOf(u'='); eq > 0) {
        word.name = text.left(eq);
        word.value = text.mid(eq + 1);
        word.valueGiven = true;
    }
    return word;
}

bool takeOptionValue(const QStringList &args, qsizetype &i, OptionWord &word)
{
    if (word.valueGiven)
        return true;
    if (i + 1 >= args.size())
        return false;
    word.value = args.at(++i);
    word.valueGiven = true;
    return true;
}
