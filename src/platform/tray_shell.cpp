/*
 * Adapts Qt's QSystemTrayIcon to the TrayShell interface: calls are passed on to m_icon, and its
 * activation reasons come back as the mouse signal. The class is local to this file, so callers
 * get one through makeSystemTrayShell.
 */
#include "platform/tray_shell.h"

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
                    // Context and middle clicks land here too.
                    default: emit mouse(TrayMouse::Other); break;
                    }
                });
    }
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void add(const QIcon &icon, const QString &tip) override
    {
        // Set before show, since Qt warns when a tray icon is shown with no image.
        update(icon, tip);
        m_icon.show();
    }
    void remove() override { m_icon.hide(); }
    void update(const QIcon &icon, const QString &tip) override
    {
        m_icon.setIcon(icon);
        m_icon.setToolTip(tip);
    }
    QRect iconGeometry() const override { return m_icon.isVisible() ? m_icon.geometry() : QRect(); }
    // Qt does not take ownership of the menu, so the caller must keep it alive while it is set.
    void setMenu(QMenu *menu) override { m_icon.setContextMenu(menu); }

private:
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<TrayShell> makeSystemTrayShell()
{
    return std::make_unique<QtTrayShell>();
}
