#pragma once

#include "core/channel_count.h"
#include "core/extreme.h"
#include "core/live_snapshot.h"
#include "core/one_based.h"
#include "core/typed_number.h"

#include <QObject>
#include <QString>
#include <cstdint>

// The box's live values as the engine last worked them out: per channel the
// code, the voltage and the reading in the user's units, with the alarm's
// state; the six output states; the link's state. The engine owns the one
// instance. The steps of its ticks write it, and at the end of each tick,
// including one a step ended with an error, the engine sums it up in
// `snapshot` and says so once (`changed`). Windows read the fields,
// publishers only the snapshot: a new publisher is one connect to `changed`.
// Touched only on the engine's thread.
class LiveValues final : public QObject
{
    Q_OBJECT
public:
    LiveValues();

    // 0..65535 from the wire, 0..1024 emulated; 0 for an input switched off.
    // The code source (the polling link or the emulation) writes each code.
    OneBased<int32_t, ChannelCount> codes;
    // Channel k's code was read from the box since the port opened or
    // polling started, or made by the emulation; written with the code. Until
    // then the code is a placeholder or a value of an earlier box.
    OneBased<bool, ChannelCount> codeFresh;
    // Channel k's voltage: worked out from its code by the acquisition tick
    // (to the 15 digits its box shows), or typed into its box while nothing
    // runs, which may be a text that is not a number.
    OneBased<TypedNumber<double>, ChannelCount> volts;
    // Channel k's voltage was worked out from a fresh code, or its input is
    // switched off (it reads 0 by choice); written with the voltage by the
    // acquisition tick. Voltages lag their codes by up to one acquisition
    // tick, so the supervision tick asks this, not codeFresh.
    OneBased<bool, ChannelCount> voltageFresh;
    // The voltage in the user's units ("Показания"); kept when the scale
    // cannot map it.
    OneBased<double, ChannelCount> readings;
    // The last alarm check (limits "MIN" and "MAX").
    OneBased<Extreme, ChannelCount> extremes;
    // Output states: 1 on, anything else off.
    OneBased<int32_t, OutputCount> outputOn;
    // The link's status text ("Идёт обмен", "Нет ответа", ...).
    QString linkStatus;
    // The tick's values as one plain value, made by the engine at its end.
    LiveSnapshot snapshot;

    bool outputSwitchedOn(int n) const { return outputOn[n] == 1; }
    // Every channel's voltage is fresh.
    bool voltagesFresh() const;
    // The link starts afresh (port opened or lost, polling started): no code
    // or voltage counts as read until it is read again.
    void forgetFreshness();

    // The end of a tick: everything written during it is complete.
    void tickDone() { emit changed(); }

signals:
    // Once per tick, after its last step.
    void changed();
};
