#include "app/voltage_box.h"

#include "app/panel_cache_style.h"

VoltageBox::VoltageBox(const QString &text, QWidget *parent)
    : QLineEdit(text, parent), m_voltage(text),
      m_show(this, [this] { showVoltage(); }, FrameClock::ReadoutMs)
{
    setStyle(PanelCacheStyle::instance());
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
    if (isVisible())
        m_show.request();
}

void VoltageBox::showEvent(QShowEvent *event)
{
    showVoltage(); // before the first paint
    QLineEdit::showEvent(event);
}

void VoltageBox::showVoltage()
{
    // The same text again would only drop the selection of a user copying it.
    if (text() == m_voltage)
        return;
    m_showing = true;
    setText(m_voltage);
    m_showing = false;
}
