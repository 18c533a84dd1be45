// The notification-area icon with Qt's real tray icon, on an X display with a
// notification area running (see run.sh).

#include "app/main_window.h"
#include "desktop/tray_icon.h"
#include "platform/platform_services.h"
#include "support/fake_serial_service.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {
// The middle of the notification area's panel, which holds our icon alone:
// Qt tells an embedded icon's place only relative to the panel.
QPoint trayCentre()
{
    QProcess search;
    search.start("xdotool", {"search", "--name", "^panel$"});
    search.waitForFinished(5000);
    const QList<QByteArray> ids = search.readAllStandardOutput().split('\n');
    for (const QByteArray &id : ids) {
        if (id.trimmed().isEmpty())
            continue;
        QProcess geometry;
        geometry.start("xdotool",
                       {"getwindowgeometry", "--shell", QString::fromLatin1(id.trimmed())});
        geometry.waitForFinished(5000);
        QMap<QString, int> v;
        for (const QByteArray &line : geometry.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> kv = line.split('=');
            if (kv.size() == 2)
                v[QString::fromLatin1(kv[0])] = kv[1].toInt();
        }
        if (v.value("WIDTH") > 2 && v.value("HEIGHT") > 1) // an icon in it
            return QPoint(v["X"] + v["WIDTH"] / 2, v["Y"] + v["HEIGHT"] / 2);
    }
    return {};
}

// Clicks the screen as a user does, through the X server.
bool click(QPoint at, int button)
{
    return QProcess::execute("xdotool",
                             {"mousemove", QString::number(at.x()), QString::number(at.y()),
                              "click", QString::number(button)}) == 0;
}
} // namespace

class TrayHostTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 15000);
    }

    void hideRestoreAndTheMenu()
    {
        TestProgram::Options options;
        options.realTray = true;
        TestProgram t(options);
        MainWindow &f = t.mainWindow();
        TrayShell &shell = *t.program().platform.tray;
        t.engine().supervisionTimer()->stop(); // its output letters would join the wire
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        t.commands().foldToTray();
        QVERIFY(!f.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(shell.iconGeometry().isValid(), 10000);
        int mice = 0;
        connect(&shell, &TrayShell::mouse, this, [&mice] { ++mice; });
        QPoint icon; // once the panel has taken the icon in
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayCentre()).isNull(), 10000);
        QVERIFY(click(icon, 1));
        QTRY_VERIFY_WITH_TIMEOUT(mice > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.isVisible(), 10000);
        QVERIFY(!t.program().tray->iconShown());

        // Hidden again, Start and Stop from the icon's menu.
        t.commands().foldToTray();
        QTRY_VERIFY_WITH_TIMEOUT(shell.iconGeometry().isValid(), 10000);
        t.fakePort->open("COM2", 9600);
        QStringList chosen;
        QTimer chooser; // runs inside the menu's own loop
        chooser.setInterval(20);
        connect(&chooser, &QTimer::timeout, this, [&] {
            if (QApplication::activePopupWidget() != f.trayMenu)
                return;
            f.trayStartAction->trigger();
            chosen << (t.engine().acquisitionTimer()->isActive() ? "started" : "not started");
            f.trayMenu->close();
            chooser.stop();
        });
        chooser.start();
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayCentre()).isNull(), 10000);
        QVERIFY(click(icon, 3));
        QTRY_COMPARE_WITH_TIMEOUT(chosen, QStringList{"started"}, 10000);
        QVERIFY(!f.isVisible());
        QCOMPARE(t.fakePort->written, QByteArray("1"));
        f.trayStopAction->trigger();
        QVERIFY(!t.engine().acquisitionTimer()->isActive());
        t.commands().restoreFromTray();
        QVERIFY(f.isVisible());
    }
};

ORTAVIX_TEST(TrayHostTest)
#include "tray_host_test.moc"
