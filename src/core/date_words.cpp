/*
 * Puts a date into a Russian sentence, taking the month and weekday words from fixed tables. The
 * date must be valid: an invalid one has month 0, which has no table entry.
 */
#include "core/date_words.h"

#include <array>

namespace {
// Sunday first, as the week is counted here.
constexpr std::array<const char *, 7> weekDays = {"воскресенье", "понедельник", "вторник", "среда",
                                                  "четверг",     "пятница",     "суббота"};
constexpr std::array<const char *, 12> monthsGenitive = {
    "января", "февраля", "марта",    "апреля",  "мая",    "июня",
    "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
} // namespace

QString todayText(const QDate &date)
{
    // The remainder moves Sunday from 7 to 0 and leaves the other days alone: Tuesday stays 2.
    const int sundayFirst = date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    return QStringLiteral("Сегодня %1 %2 %3 года, %4")
        .arg(date.day())
        .arg(QString::fromUtf8(monthsGenitive[std::size_t(date.month() - 1)]))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(weekDays[std::size_t(sundayFirst)]));
}
