#pragma once

#include "core/one_based.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// The settings file's one record: 536 bytes, little-endian, no header.
struct SettingsRecord {
    static constexpr int Size = 536;

    struct ScaleLine {
        double UpperVolts = 0;
        double LowerVolts = 0;
        double UpperValue = 0;
        double LowerValue = 0;
    };

    OneBased<ScaleLine, 5> Scale;                 // 0
    OneBased<double, 5> AlarmMin;                 // 160
    OneBased<double, 5> AlarmMax;                 // 200
    OneBased<double, 6> TriggerVolts;             // 240
    OneBased<double, 6> ReleaseVolts;             // 288
    OneBased<std::array<int32_t, 3>, 5> UnitChar; // 336, Windows-1251 codes, 0 past the end
    int32_t StepPixels = 0;                       // 396
    int32_t PollSpeed = 0;                        // 400
    int32_t GridLineCount = 0;                    // 404
    int32_t FullScale = 0;                        // 408
    OneBased<uint32_t, 5> ChannelColor;           // 412
    uint32_t GridColor = 0;                       // 432
    uint32_t BackColor = 0;                       // 436
    OneBased<int32_t, 5> OffsetStep;              // 440
    OneBased<int32_t, 5> AlarmEnabled;            // 460
    OneBased<int32_t, 5> AlarmTonePos;            // 480
    OneBased<int32_t, 7> OutputChannel;           // 500, -1 = nothing selected
    int32_t DetailRecording = 0;                  // 528, then 4 zero bytes

    // Exactly Size bytes.
    QByteArray encode() const;
    // Reads up to Size bytes; missing bytes read as zero, extra ones are ignored.
    static SettingsRecord decode(const QByteArray &bytes);
};
