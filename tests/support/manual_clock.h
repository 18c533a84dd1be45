#pragma once

#include "platform/clock.h"

// A clock that shows what it is told: a test's, or a benchmark's replaying a day.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = {}) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
