#pragma once

#include "core/channel_count.h"
#include "core/extreme.h"
#include "core/one_based.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

// The box's live values as the engine last worked them out: per channel the
// code, the voltage text and the reading in the user's units, with the
// alarm's state; the six output states; the link's state. The engine owns
// the one instance. The steps of its ticks write it, and at the end of each
// tick, including one a step ended with an error, it says so once
// (`changed`). Windows, the service and publishers only read it: a new
// publisher is one connect to `changed`. Touched only on the GUI thread.
class LiveValues final : public QObject
{
    Q_OBJECT
public:
    LiveValues();

    // 0..65535 from the wire, 0..1024 emulated; 0 for an input switched off.
    // The polling link writes each reply here as it arrives.
    OneBased<int32_t, ChannelCount> codes;
    // Channel k's code was read from the box since the port opened or
    // polling started, or made by the emulation; written with the code. Until
    // then the code is a placeholder or a value of an earlier box.
    OneBased<bool, ChannelCount> codeFresh;
    // The voltage in the main window's number format, as the voltage box
    // shows it. Written by the acquisition tick, or typed into the box while
    // nothing runs; readers that must not take a bad text parse it strictly.
    OneBased<QString, ChannelCount> voltageTexts;
    // Channel k's voltage text was worked out from a fresh code, or its input
    // is switched off (it reads 0 by choice); written with the text by the
    // acquisition tick and the emulation. Voltage texts lag their codes by up
    // to one acquisition tick, so the supervision tick asks this, not
    // codeFresh.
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

    // Channel k's voltage text as a number in the regional format; none when
    // the text is not one.
    std::optional<double> volts(int k) const;
    bool outputSwitchedOn(int n) const { return outputOn[n] == 1; }
    // Every channel's voltage text is fresh.
    bool voltagesFresh() const;
    // The link starts afresh (port opened or lost, polling started): no code
    // or voltage text counts as read until it is read again.
    void forgetFreshness();

    // The end of a tick: everything written during it is complete.
    void tickDone() { emit changed(); }

signals:
    // Once per tick, after its last step.
    void changed();
};
