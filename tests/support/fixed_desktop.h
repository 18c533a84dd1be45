#pragma once

#include "platform/desktop.h"

// A desktop of a size the test chooses, whatever screens the machine has.
class FixedDesktop final : public Desktop
{
public:
    explicit FixedDesktop(QSize size) : m_rect(QPoint(0, 0), size) {}
    QRect geometry() const override { return m_rect; }
    void setSize(QSize size) { m_rect.setSize(size); }

private:
    QRect m_rect;
};
