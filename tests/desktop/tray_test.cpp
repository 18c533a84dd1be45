// The main window folded into the notification area, against a fake of the
// desktop's side.

#include "app/main_window.h"
#include "app/program.h"
#include "daylog/detail_log.h"
#include "desktop/program_icon.h"
#include "desktop/tray_icon.h"
#include "indicators/indicator_window.h"
#include "support/fake_serial_service.h"
#include "support/fake_tray_shell.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/bevel_panel.h"

#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

void showMain(TestProgram &t)
{
    t.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.mainWindow()));
}

// The menu's items, separators as "-".
QStringList menuItems(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

class TrayTest : public QObject
{
    Q_OBJECT
private slots:
    void icOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("calls");
        // clang-format off
        QTest::newRow("show adds") << "show" << QStringList{"add"};
        QTest::newRow("remove removes") << "remove" << QStringList{"remove"};
        QTest::newRow("update updates") << "update" << QStringList{"update"};
        // clang-format on
    }
    void icOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, calls);
        TestProgram t;
        TrayIcon &tray = *t.program().tray;
        if (operation == "show")
            tray.show(QIcon());
        else if (operation == "remove")
            tray.remove();
        else
            tray.update(QIcon());
        QCOMPARE(t.tray->calls, calls);
        if (!calls.isEmpty() && calls.first() != "remove")
            QCOMPARE(t.tray->tip, QString("Ortavix универсальный многоканальный АЦП"));
    }

    // Hidden, not minimised, behind the icon; other windows stay as they are.
    void foldAndRestore_data()
    {
        QTest::addColumn<int>("restoredBy");
        // clang-format off
        QTest::newRow("left click") << int(TrayMouse::LeftUp);
        QTest::newRow("left double click") << int(TrayMouse::LeftDoubleClick);
        QTest::newRow("Развернуть") << -1;
        // clang-format on
    }
    void foldAndRestore()
    {
        QFETCH(int, restoredBy);
        TestProgram t;
        MainWindow &f = t.mainWindow();
        showMain(t);
        t.commands().toggleIndicator(1);                       // indicator 1 shown
        QTest::mouseClick(f.foldToTrayButton, Qt::LeftButton); // "Свернуть в трей"
        QVERIFY(!f.isVisible());
        QVERIFY(!f.isMinimized());
        QVERIFY(t.program().indicator(1)->isVisible());
        QCOMPARE(t.tray->calls, QStringList{"add"});
        QVERIFY(t.tray->shown);

        // Moves and other buttons do nothing.
        t.tray->press(TrayMouse::Other);
        QVERIFY(!f.isVisible());

        if (restoredBy < 0)
            f.restoreFromTrayAction->trigger();
        else
            t.tray->press(TrayMouse(restoredBy));
        QVERIFY(f.isVisible());
        QVERIFY(!t.tray->shown);
        // The double click's second message comes with the window shown.
        t.tray->press(TrayMouse::LeftDoubleClick);
        QCOMPARE(t.tray->calls, (QStringList{"add", "remove"}));
        QVERIFY(f.isVisible());
    }

    // The icon carries its menu for the desktop to open; its commands work
    // with the window still hidden.
    void theIconsOwnMenu()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        showMain(t);
        f.foldToTrayAction->trigger();
        QCOMPARE(t.tray->menu, f.trayMenu);
        QCOMPARE(menuItems(*f.trayMenu),
                 (QStringList{"Выход", "-", "канал", "канал", "канал", "канал", "канал", "-",
                              "Стоп", "Старт", "-", "Развернуть"}));

        t.fakePort->open("COM2", 9600);
        f.trayStartAction->trigger();
        QVERIFY(t.engine().acquisitionTimer()->isActive());
        QCOMPARE(t.fakePort->written, QByteArray("1"));
        f.trayStopAction->trigger();
        QVERIFY(!t.engine().acquisitionTimer()->isActive());
        f.trayIndicatorActions[0]->trigger(); // indicator 1
        QVERIFY(t.program().indicator(1)->isVisible());
        QVERIFY(!f.isVisible());
        QVERIFY(t.tray->shown);
    }

    void exitFromTheMenuRemovesTheIcon()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        showMain(t);
        t.commands().foldToTray();
        f.trayExitAction->trigger();
        QVERIFY(!t.tray->shown);
        QCOMPARE(t.tray->calls.last(), QString("remove"));
    }

    // Without a notification area the window is minimised: hidden, there
    // would be no way back to it.
    void noNotificationAreaMinimises()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        showMain(t);
        t.tray->isAvailable = false;
        t.commands().foldToTray();
        QTRY_VERIFY(f.isMinimized());
        QVERIFY(f.isVisible());
        QVERIFY(t.tray->calls.isEmpty());
    }

    // One vector source, drawn at the size asked for; the main window wears it.
    void programIconFromItsSource()
    {
        const QImage image = programIcon().pixmap(64).toImage();
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                // outside the box
        QCOMPARE(image.pixelColor(10, 38), QColor("#263238")); // the screen
        QCOMPARE(image.pixelColor(4, 50), QColor("#546e7a"));  // the box
        TestProgram t;
        QCOMPARE(t.mainWindow().windowIcon().pixmap(64).toImage(), image);
    }

    // Hidden, the program goes on: the detail log gains its lines.
    void detailLogWritesWhileHidden()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        t.engine().supervisionTimer()->stop(); // the test runs the supervision ticks
        showMain(t);
        t.engine().toggleRecording(); // recording on
        t.commands().foldToTray();
        for (int second = 0; second < 3; ++second) {
            t.clock->advanceMs(1000);
            t.engine().supervisionTick();
        }
        t.engine().detailLog().flush();
        QFile file(t.engine().detailLog().todaysPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size() - 1, 7 + 3); // header, separator, three data lines
        QVERIFY(!f.isVisible());
    }
};

ORTAVIX_TEST(TrayTest)
#include "tray_test.moc"
