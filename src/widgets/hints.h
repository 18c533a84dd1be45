#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Gives a control its hint: the tip shown when the pointer rests on it, the
// text the status bar shows, and the name a screen reader reads.
void setHint(QWidget *control, const QString &hint);
// For a control without text or hint: the name a screen reader reads.
void setSpokenName(QWidget *control, const QString &name);

// Watches the whole application for the pointer moving onto or off a control
// with a hint and reports each change of the current hint once.
class ApplicationEvents final : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationEvents(QObject *parent = nullptr);
    ~ApplicationEvents() override;
    const QString &hint() const { return m_hint; }

signals:
    void hintChanged(const QString &hint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_hint;
};
