/*
 * Tallies error texts in order of first arrival and turns exceptions that escape a handler into
 * reports.
 */
#include "platform/error_report.h"

#include "core/app_error.h"

#include <exception>

bool ErrorTally::add(const QString &text)
{
    for (Entry &e : m_entries) {
        if (e.text == text) {
            ++e.count;
            return false;
        }
    }
    m_entries.append({text, 1});
    return true;
}

int ErrorTally::count(const QString &text) const
{
    for (const Entry &e : m_entries)
        if (e.text == text)
            return e.count;
    return 0;
}

void runGuarded(ErrorReport &report, const std::function<void()> &handler)
{
    // The catch blocks lie outside the try's protection, so a report() that throws would still
    // pass its exception to the caller.
    try {
        handler();
    } catch (const AppError &e) {
        report.report(e.text());
    } catch (const std::exception &e) {
        report.report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report.report(QStringLiteral("Неизвестная ошибка"));
    }
}
