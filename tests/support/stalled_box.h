#pragma once

// A box that freezes and then answers every request it queued meanwhile,
// played by tools/boxsim for the system tests of both programs. Every input
// has a code no other input has, and the settings' rules switch an output
// from any input's code taken for another's.

#include "settings/settings_record.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

class BoxSimProcess;

struct StalledBox {
    int latencyMs;
    int freezeMs;
    bool split;

    // The freeze begins with this request, in the second cycle.
    static constexpr int FreezeAt = 8;
    // The codes of inputs 1..5: input 1 is below 5 V and every other above,
    // and only inputs 4 and 5 are less than 2 V apart.
    static constexpr int Codes[5] = {100, 560, 850, 600, 620};
    // The letters the settings' rules give from those codes.
    static constexpr char Letters[] = "abcdef";

    QString name() const;
    QStringList options() const;
};
Q_DECLARE_METATYPE(StalledBox)

// Output 1 on channel 1 above 5 V, off below 4 V; output 6 on |channel 4 −
// channel 5| above 2 V, off below 1 V; the day file recorded.
SettingsRecord stalledBoxSettings();

// What the box heard around its freeze.
struct FreezeWire {
    int requestsDuring = 0; // while frozen, after the one that began it
    int requestsAfter = 0;  // once the freeze was over
    int letterSetsAfter = 0;
    QString wrongLetters; // the first set of six letters not the rules' from the codes
};
FreezeWire freezeWire(const BoxSimProcess &box, const StalledBox &row);
