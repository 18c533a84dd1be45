#include "widgets/error_report_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ErrorReportWindow::ErrorReportWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_iconLabel(new QLabel(this)),
      m_messageLabel(new QLabel(this)), m_okButton(new QPushButton(QStringLiteral("ОК"), this))
{
    setObjectName(QStringLiteral("ErrorReport"));
    setWindowTitle(QStringLiteral("Ortavix"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_iconLabel->setFixedSize(32, 32); // its picture comes with the first error
    m_iconLabel->setAccessibleName(QStringLiteral("Ошибка"));
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_messageLabel->setObjectName(QStringLiteral("ErrorText"));
    m_okButton->setObjectName(QStringLiteral("ErrorOk"));
    m_okButton->setAccessibleName(QStringLiteral("Закрыть сообщение об ошибке"));
    connect(m_okButton, &QPushButton::clicked, this, &ErrorReportWindow::dismiss);

    auto *row = new QHBoxLayout;
    row->addWidget(m_iconLabel, 0, Qt::AlignTop);
    row->addWidget(m_messageLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
}

void ErrorReportWindow::report(const QString &text)
{
    m_tally.add(text);
    // Rendered on first use: the style's icon costs more to make than the
    // whole window, and most runs never show it.
    if (m_iconLabel->pixmap().isNull())
        m_iconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    refresh();
    if (!isVisible())
        show();
    emit reported(text);
}

QString ErrorReportWindow::shownText() const
{
    return m_messageLabel->text();
}

void ErrorReportWindow::refresh()
{
    QStringList lines;
    for (const ErrorTally::Entry &e : m_tally.entries())
        lines << (e.count > 1 ? QStringLiteral("%1 (×%2)").arg(e.text).arg(e.count) : e.text);
    m_messageLabel->setText(lines.join(QLatin1Char('\n')));
    adjustSize();
}

// Dismissing forgets the texts: an error that happens again afterwards is shown again.
void ErrorReportWindow::dismiss()
{
    m_tally.clear();
    m_messageLabel->clear();
    hide();
}
