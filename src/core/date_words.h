#pragma once

#include <QDate>
#include <QString>

// "Сегодня 15 декабря 2026 года, вторник": the date as the status bar says it.
QString todayText(const QDate &date);
