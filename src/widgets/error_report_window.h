#pragma once

#include "platform/error_report.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The one window that shows errors: non-modal, never stealing focus from the
// window the user is working in, one line per distinct text with its count.
class ErrorReportWindow final : public QWidget, public ErrorReport
{
    Q_OBJECT
public:
    explicit ErrorReportWindow(QWidget *parent = nullptr);
    void report(const QString &text) override;
    const ErrorTally &tally() const { return m_tally; }
    QString shownText() const;

signals:
    void reported(const QString &text);

private:
    void refresh();
    void dismiss();

    ErrorTally m_tally;
    QLabel *m_iconLabel;
    QLabel *m_messageLabel;
    QPushButton *m_okButton;
};
