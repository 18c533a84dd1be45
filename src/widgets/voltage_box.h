#pragma once

#include "widgets/readout_text.h"

#include <QLineEdit>

// A voltage box of the main window: it shows a channel's live voltage text,
// and the user may type one into it. A fast tick writes a new text every
// time; laying out and painting each one would cost more than the rest of
// the tick, so the box shows the newest text at the readout pace, while
// voltage() gives it at once. A hidden box, as in a window folded into the
// notification area, lays nothing out until it is shown. Text typed or set
// directly is the newest too, and is told with `typed`.
class VoltageBox final : public QLineEdit
{
    Q_OBJECT
public:
    VoltageBox(const QString &text, QWidget *parent);

    // The tick's new voltage text.
    void setVoltage(const QString &text) { m_voltage.set(text); }
    // The newest voltage text, shown or not yet.
    const QString &voltage() const { return m_voltage.text(); }

signals:
    // A text typed or set on the box directly, not by setVoltage.
    void typed(const QString &text);

private:
    void showVoltage(const QString &text);

    bool m_showing = false;
    ReadoutText m_voltage;
};
