#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// volts = fullScale / 1024 × (offsetStep × 5.12 + code), in extended precision
// in that order; one offset step is 5.12 codes, 1/200 of the full scale.
// The code corrected by the offset: offsetStep × 5.12 + code, in extended
// precision, the sum the voltage and the chart's trace height both use.
long double correctedCode(int32_t code, int32_t offsetStep);

long double codeToVolts(int32_t code, int32_t offsetStep, int32_t fullScale);

// The offset alone in volts, "0.00" and " В": "0,05 В" for one step at 10 V.
QString offsetLabelText(int32_t offsetStep, int32_t fullScale, const QLocale &locale = QLocale());

// The voltage text of the main window's channel boxes.
QString formatVoltage(long double volts, const QLocale &locale = QLocale());
