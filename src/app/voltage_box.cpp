#include "app/voltage_box.h"

#include "platform/frame_clock.h"

VoltageBox::VoltageBox(const QString &text, QWidget *parent)
    : QLineEdit(text, parent), m_voltage(text)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_showing)
            m_voltage = t;
    });
}

void VoltageBox::setVoltage(const QString &text)
{
    if (text == m_voltage)
        return;
    m_voltage = text;
    const qint64 due = m_lastShownMs < 0 ? 0 : m_lastShownMs + FrameClock::frameMs();
    FrameClock::instance().request(this, due, [this] { showVoltage(); });
}

void VoltageBox::showVoltage()
{
    m_lastShownMs = FrameClock::instance().nowMs();
    // The same text again would only drop the selection of a user copying it.
    if (text() == m_voltage)
        return;
    m_showing = true;
    setText(m_voltage);
    m_showing = false;
}
