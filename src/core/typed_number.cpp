/*
 * Connects TypedNumber to the number parses and their errors. The unnamed int or double argument
 * carries no value; its type picks the overload.
 */
#include "core/typed_number.h"

#include "core/number_text.h"

std::optional<int> readTypedValue(const QString &text, int)
{
    int value = 0;
    return tryParseInt(text, value) ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> readTypedValue(const QString &text, double)
{
    double value = 0;
    return tryParseFloat(text, value) ? std::optional<double>(value) : std::nullopt;
}

void throwNotANumber(const QString &text, int)
{
    throwNotAnInteger(text);
}

void throwNotANumber(const QString &text, double)
{
    throwNotAFloat(text);
}

QString boxText(const TypedNumber<int> &number)
{
    // A worked-out 7 has no text and shows "7"; an empty box read as text is not a number and
    // stays empty.
    return number.text().isEmpty() && number.isNumber() ? QString::number(*number.value())
                                                        : number.text();
}
