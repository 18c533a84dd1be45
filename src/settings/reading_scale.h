#pragma once

#include "core/typed_number.h"

#include <QLocale>
#include <QString>
#include <optional>

// One channel's scaling line as the readings window's boxes give it: two
// points (upper voltage, upper value) and (lower voltage, lower value).
struct ReadingScale {
    double upperVolts = 0;
    double lowerVolts = 0;
    double upperValue = 0;
    double lowerValue = 0;
};

// The four boxes' texts.
struct ScaleTexts {
    QString upperVolts;
    QString lowerVolts;
    QString upperValue;
    QString lowerValue;
};

// The boxes' texts as the line takes them: a text that is not a number counts as 0.
ReadingScale readingScaleFrom(const ScaleTexts &texts, const QLocale &locale = QLocale());

// The voltage mapped through the line, in the user's unit. No value when the
// two voltages are equal: the reading then stays as it was. Otherwise a
// voltage typed that is not a number raises the conversion error.
std::optional<double> scaledReading(const ReadingScale &scale, const TypedNumber<double> &volts);
