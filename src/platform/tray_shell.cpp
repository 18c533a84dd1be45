#include "platform/tray_shell.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

class QtTrayShell final : public TrayShell
{
public:
    QtTrayShell()
    {
        connect(&m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                    case QSystemTrayIcon::Trigger: emit mouse(TrayMouse::LeftUp); break;
                    case QSystemTrayIcon::DoubleClick:
                        emit mouse(TrayMouse::LeftDoubleClick);
                        break;
                    case QSystemTrayIcon::Context: emit mouse(TrayMouse::RightUp); break;
                    default: emit mouse(TrayMouse::Other); break;
                    }
                });
    }
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void add(const QIcon &icon, const QString &tip) override
    {
        update(icon, tip);
        m_icon.show();
    }
    void remove() override { m_icon.hide(); }
    void update(const QIcon &icon, const QString &tip) override
    {
        m_icon.setIcon(icon);
        m_icon.setToolTip(tip);
    }
    QPoint cursorPos() const override { return QCursor::pos(); }
    QRect iconGeometry() const override { return m_icon.isVisible() ? m_icon.geometry() : QRect(); }
    void popUp(QMenu &menu, QPoint at) override { menu.exec(at); }

private:
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<TrayShell> makeSystemTrayShell()
{
    return std::make_unique<QtTrayShell>();
}
