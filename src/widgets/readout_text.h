#pragma once

#include "platform/frame_clock.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The newest text of a readout a fast tick writes. Readers take it at once;
// the widget shows it at the readout pace (FrameClock::ReadoutMs) while it is
// visible, and as it is shown. A hidden readout lays no text out.
class ReadoutText final : public QObject
{
public:
    // `show` puts a text on `widget`, leaving it alone when it already shows it.
    ReadoutText(QWidget *widget, const QString &text, std::function<void(const QString &)> show);

    // The tick's new text.
    void set(const QString &text);
    // A text the widget took in by itself, typed or set on it directly.
    void adopt(const QString &text) { m_text = text; }
    const QString &text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    QString m_text;
    std::function<void(const QString &)> m_show;
    FrameTask m_task;
};
