#include "daylog/missing_seconds.h"

#include <cstdlib>

namespace {

QDateTime wholeSecond(const QDateTime &t)
{
    return t.addMSecs(-t.time().msec());
}

QString timeText(const QDateTime &t)
{
    return t.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString MissingSeconds::spanText(const QString &first, const QString &last, const QString &why)
{
    const QString span = first == last ? first : first + QChar(0x2013) + last;
    return QStringLiteral("нет строк за %1: %2").arg(span, why);
}

QStringList MissingSeconds::step(const QDateTime &now, qint64 elapsedMs, const QString &why)
{
    QStringList told;
    const QDateTime second = wholeSecond(now);
    if (m_lastStep.isValid()) {
        const QDateTime previous = wholeSecond(m_lastStep);
        const qint64 stepMs = elapsedMs - m_lastElapsedMs;
        // A clock set between two steps moves the wall time and not the
        // elapsed time: no step was late then.
        const bool clockSet = std::llabs(m_lastStep.msecsTo(now) - stepMs) >= 1000;
        if (!clockSet && previous.secsTo(second) > 1)
            missed(previous.addSecs(1), second.addSecs(-1),
                   QStringLiteral("такт опоздал: %1 мс между тактами").arg(stepMs), told);
    }
    m_lastStep = now;
    m_lastElapsedMs = elapsedMs;
    if (!why.isEmpty()) {
        // A step that fails after its second got its line takes nothing.
        if (second != m_covered)
            missed(second, second, why, told);
        return told;
    }
    m_covered = second;
    // An earlier step in this second may have failed: the second has its
    // line all the same.
    if (m_spell && m_spell->last >= second) {
        m_spell->last = second.addSecs(-1);
        if (m_spell->last < m_spell->first)
            m_spell.reset();
    }
    end(told);
    return told;
}

QStringList MissingSeconds::pause()
{
    QStringList told;
    end(told);
    m_lastStep = QDateTime();
    m_covered = QDateTime();
    return told;
}

void MissingSeconds::missed(const QDateTime &first, const QDateTime &last, const QString &why,
                            QStringList &told)
{
    if (m_spell && m_spell->why == why && first <= m_spell->last.addSecs(1) &&
        first >= m_spell->first) {
        m_spell->last = std::max(m_spell->last, last);
        return;
    }
    end(told);
    m_spell = Spell{first, last, why};
}

void MissingSeconds::end(QStringList &told)
{
    if (!m_spell)
        return;
    told << spanText(timeText(m_spell->first), timeText(m_spell->last), m_spell->why);
    m_spell.reset();
}

QString MissingSeconds::lost(const QStringList &times, const QString &why)
{
    return times.isEmpty() ? QString() : spanText(times.first(), times.last(), why);
}
