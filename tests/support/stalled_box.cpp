/*
 * Builds the options and settings for a freezing box, then goes once through the bytes the box
 * received to judge what was sent around the freeze. Digits 1 to 5 count as requests and output
 * letters are gathered in sets of six.
 */
#include "support/stalled_box.h"

#include "support/boxsim_process.h"
#include "support/settings_records.h"

QString StalledBox::name() const
{
    return QStringLiteral("%1 ms replies, frozen %2 s, %3")
        .arg(latencyMs)
        .arg(freezeMs / 1000.0)
        .arg(split ? QStringLiteral("split") : QStringLiteral("whole"));
}

QStringList StalledBox::options() const
{
    QStringList o;
    for (int k = 1; k <= 5; ++k)
        o << "--input" << QStringLiteral("%1=fixed:%2").arg(k).arg(Codes[k - 1]);
    o << "--latency-ms" << QString::number(latencyMs) << "--freeze"
      << QStringLiteral("%1:%2").arg(FreezeAt).arg(freezeMs);
    if (split)
        o << "--split-gap-ms"
          << "20";
    return o;
}

SettingsRecord stalledBoxSettings()
{
    SettingsRecord r = settingsWithRule(5, 4, true);
    // Slots 6 and 7 together name the two channels whose difference drives output 6.
    r.OutputChannel[6] = 4;
    r.OutputChannel[7] = 5;
    r.TriggerVolts[6] = 2;
    r.ReleaseVolts[6] = 1;
    return r;
}

FreezeWire freezeWire(const BoxSimProcess &box, const StalledBox &row)
{
    FreezeWire wire;
    int requests = 0;
    qint64 frozenAt = -1;
    QByteArray letters;
    for (const auto &[ms, byte] : box.receivedBytes()) {
        // With the freeze begun at 1000 ms and lasting 600, a byte at 1600 already counts as
        // after.
        const bool after = frozenAt >= 0 && ms >= frozenAt + row.freezeMs;
        if (byte >= '1' && byte <= '5') {
            if (++requests == StalledBox::FreezeAt)
                frozenAt = ms;
            else if (after)
                ++wire.requestsAfter;
            else if (frozenAt >= 0)
                ++wire.requestsDuring;
        } else if (QByteArray("AaBbCcDdEeFf").contains(byte)) {
            letters += byte;
            if (letters.size() < 6)
                continue;
            if (letters != StalledBox::Letters && wire.wrongLetters.isEmpty())
                wire.wrongLetters = QStringLiteral("%1 at %2 ms").arg(letters).arg(ms);
            // A set is dated by its sixth letter, so one begun in the freeze and completed later
            // counts as after.
            if (after)
                ++wire.letterSetsAfter;
            letters.clear();
        }
    }
    return wire;
}
