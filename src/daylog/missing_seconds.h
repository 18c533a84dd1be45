#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Which seconds got no line in the day file while the log's steps were
// meant to give each one its line, told as spans: "нет строк за
// 00:00:01–00:00:03: why". A spell of seconds missing for one reason is told
// once, when it ends. A second is missing when its step failed, when no step
// came in it (a late tick), or when its line was given up (neither the day
// file nor the journal could take it).
class MissingSeconds
{
public:
    // A step at `now`, `elapsedMs` on a clock that is never set (so that a
    // clock set forward is not taken for late steps). `why` is empty when the
    // second has its line, else why it got none. The texts of spells ended.
    QStringList step(const QDateTime &now, qint64 elapsedMs, const QString &why = {});
    // The steps stop by choice (readings not live, recording off, a stop):
    // the seconds until the next one are no fault. The spell open, if any.
    QStringList pause();
    // Lines given up, by their times ("12:00:01"), oldest first.
    static QString lost(const QStringList &times, const QString &why);

private:
    struct Spell {
        QDateTime first, last;
        QString why;
    };
    void missed(const QDateTime &first, const QDateTime &last, const QString &why,
                QStringList &told);
    void end(QStringList &told);
    static QString spanText(const QString &first, const QString &last, const QString &why);

    std::optional<Spell> m_spell;
    QDateTime m_lastStep; // invalid after a pause
    QDateTime m_covered;  // the last second that had its line
    qint64 m_lastElapsedMs = 0;
};
