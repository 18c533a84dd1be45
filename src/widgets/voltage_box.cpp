#include "widgets/voltage_box.h"

#include "widgets/panel_cache_style.h"

VoltageBox::VoltageBox(const QString &text, QWidget *parent)
    : QLineEdit(text, parent), m_voltage(this, text, [this](const QString &t) { showVoltage(t); })
{
    setStyle(PanelCacheStyle::instance());
    connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_showing)
            return;
        m_voltage.adopt(t);
        emit typed(t);
    });
}

void VoltageBox::showVoltage(const QString &text)
{
    // The same text again would only drop the selection of a user copying it.
    if (this->text() == text)
        return;
    m_showing = true;
    setText(text);
    // The box is narrower than most voltages: show the whole volts, not the
    // last decimals setText leaves the cursor at.
    setCursorPosition(0);
    m_showing = false;
}
