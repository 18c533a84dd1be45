#pragma once

#include <QLocale>
#include <QString>

// What an indicator shows: the reading as "00.00", a blank and the unit.
QString indicatorText(double reading, const QString &unit, const QLocale &locale = QLocale());
