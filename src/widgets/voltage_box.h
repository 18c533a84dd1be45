#pragma once

#include "widgets/readout_text.h"

#include <QLineEdit>

// A voltage box of the main window, where the tick hands each channel's
// voltage text to everything that reads it. A fast tick writes a new text
// every time; laying out and painting each one would cost more than the rest
// of the tick, so the box shows the newest text at the readout pace, while
// voltage() gives it at once. A hidden box, as in a window folded into the
// notification area, lays nothing out until it is shown. Text typed or set
// directly is the newest too.
class VoltageBox final : public QLineEdit
{
public:
    VoltageBox(const QString &text, QWidget *parent);

    // The tick's new voltage text.
    void setVoltage(const QString &text) { m_voltage.set(text); }
    // The newest voltage text, shown or not yet.
    const QString &voltage() const { return m_voltage.text(); }

private:
    void showVoltage(const QString &text);

    bool m_showing = false;
    ReadoutText m_voltage;
};
