#pragma once

#include <QString>
#include <optional>

// How a box's text reads as a number: integers with blanks and a sign
// allowed, floating-point numbers in the regional format.
std::optional<int> readTypedValue(const QString &text, int);
std::optional<double> readTypedValue(const QString &text, double);
// AppError "'%s' is not a valid integer value" / "... floating point value".
[[noreturn]] void throwNotANumber(const QString &text, int);
[[noreturn]] void throwNotANumber(const QString &text, double);

// A number that entered the program as text (typed into a box), read once
// where it entered: its value, or "not a number", keeping the text that was
// not one for the error that names it. A number the program works out itself
// has no text. Each reader applies its own rule to a text that is not a
// number: a fallback (`valueOr`) or the conversion error (`strictValue`).
template <class T> class TypedNumber
{
public:
    TypedNumber() = default; // 0
    TypedNumber(T value) : m_value(value) {}
    static TypedNumber read(const QString &text)
    {
        TypedNumber n;
        n.m_value = readTypedValue(text, T{});
        n.m_text = text;
        return n;
    }

    bool isNumber() const { return m_value.has_value(); }
    const std::optional<T> &value() const { return m_value; }
    T valueOr(T fallback) const { return m_value.value_or(fallback); }
    // The value, or the conversion error naming the text.
    T strictValue() const
    {
        if (!m_value)
            throwNotANumber(m_text, T{});
        return *m_value;
    }
    // The text it entered as; empty for a number the program worked out.
    const QString &text() const { return m_text; }

    friend bool operator==(const TypedNumber &, const TypedNumber &) = default;

private:
    std::optional<T> m_value = T{};
    QString m_text;
};

// What a box shows for an integer: the text it was typed as, or the number.
QString boxText(const TypedNumber<int> &number);
