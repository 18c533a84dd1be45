#pragma once

#include <QString>

// The readings window as the acquisition tick uses it: each channel's voltage
// turned into the user's units (into LiveValues::readings), and each
// channel's unit text.
class ReadingsView
{
public:
    virtual ~ReadingsView() = default;
    virtual void updateReadings() = 0;
    virtual QString unitText(int k) const = 0; // k = 1..5
};
