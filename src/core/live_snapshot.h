#pragma once

#include "core/channel_count.h"
#include "core/extreme.h"
#include "core/one_based.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// What a tick ended with, as one plain value: what the publishers (MQTT,
// /api/now, /metrics) format, and all they read. The engine makes it at the
// end of every tick (`LiveValues::snapshot`).
struct LiveSnapshot {
    struct Input {
        // None for a voltage typed into its box that is not a number.
        std::optional<double> volts;
        // In the user's units ("Показания"), with the unit; none when the
        // scale cannot map the voltage.
        std::optional<double> value;
        QString unit;
        Extreme alarm = Extreme::NotChecked;
        bool alarmOn = false; // the channel's alarm switch, as in force
    };

    QDateTime time;
    // The link's status text ("Идёт обмен", "Нет ответа", ...).
    QString linkStatus;
    // The readings are the box's own and current (Engine::readingsLive).
    bool readingsLive = false;
    OneBased<Input, ChannelCount> inputs;
    OneBased<bool, OutputCount> outputsOn{};
    // Since the start: replies stored, replies overdue, lines logged.
    uint64_t replies = 0;
    uint64_t lateReplies = 0;
    uint64_t logLines = 0;
};
