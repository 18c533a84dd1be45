#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// One channel's scaling line as the readings window's boxes hold it: two
// points (upper voltage, upper value) and (lower voltage, lower value).
struct ScaleTexts {
    QString upperVolts;
    QString lowerVolts;
    QString upperValue;
    QString lowerValue;
};

// The voltage text mapped through the line, in the user's unit. A box that is
// not a number counts as 0. No value when the two voltages are equal: the
// reading then stays as it was. The voltage text is parsed strictly (AppError).
std::optional<double> scaledReading(const ScaleTexts &scale, const QString &voltageText,
                                    const QLocale &locale = QLocale());
