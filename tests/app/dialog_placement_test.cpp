// Where the program's dialog windows stand at start: centred across the
// desktop, the left edge rounded half to even, the bottom edge 60 pixels
// above the desktop's; fixed in size, and hidden until asked for.

#include "app/program.h"
#include "chart/colours_window.h"
#include "device/port_window.h"
#include "settings/inputs_window.h"
#include "settings/offsets_window.h"
#include "settings/readings_window.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
// Turns the name in a data row into the program's window. An unknown name gives nullptr, which
// placement() checks before using it, so a misspelt row fails instead of crashing. A new dialog
// needs a branch here as well as its rows.
QWidget *dialog(const ProgramWindows &windows, const QString &name)
{
    if (name == "port")
        return windows.portWindow;
    if (name == "inputs")
        return windows.inputsWindow;
    if (name == "offsets")
        return windows.offsetsWindow;
    if (name == "readings")
        return windows.readingsWindow;
    if (name == "colours")
        return windows.coloursWindow;
    if (name == "alarms")
        return windows.alarmsWindow;
    if (name == "outputs")
        return windows.outputsWindow;
    return nullptr;
}
} // namespace

class DialogPlacementTest : public QObject
{
    Q_OBJECT
private slots:
    // The expected corner follows from the sizes. For the port window on 1280x1024 the left edge
    // is (1280 - 214) / 2 = 533 and the top is 1024 - 60 - 132 = 832.
    void placement_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("size");
        // Where the left edge, (desktop - window) / 2, falls on a half, the
        // row says where it rounds to.
        // clang-format off
        QTest::newRow("port 1280x1024")
            << "port" << QSize(1280, 1024) << QPoint(533, 832) << QSize(214, 132);
        QTest::newRow("port, 405.5 rounds to 406")
            << "port" << QSize(1025, 768) << QPoint(406, 576) << QSize(214, 132);
        // The row above cannot tell the roundings apart, as 405.5 goes to 406 either way. Here
        // (1027 - 214) / 2 = 406.5, and rounding halves up would give 407.
        QTest::newRow("port, 406.5 rounds to 406")
            << "port" << QSize(1027, 768) << QPoint(406, 576) << QSize(214, 132);
        QTest::newRow("port, 407.5 rounds to 408")
            << "port" << QSize(1029, 768) << QPoint(408, 576) << QSize(214, 132);
        QTest::newRow("inputs 1280x1024")
            << "inputs" << QSize(1280, 1024) << QPoint(511, 753) << QSize(258, 211);
        QTest::newRow("offsets 1280x1024")
            << "offsets" << QSize(1280, 1024) << QPoint(543, 738) << QSize(194, 226);
        QTest::newRow("offsets, 415.5 rounds to 416")
            << "offsets" << QSize(1025, 768) << QPoint(416, 482) << QSize(194, 226);
        // The odd width of 491 puts the edge on a half on a common desktop: (1280 - 491) / 2 =
        // 394.5, and 394 is the even neighbour.
        QTest::newRow("readings 1280x1024, 394.5 rounds to 394")
            << "readings" << QSize(1280, 1024) << QPoint(394, 761) << QSize(491, 203);
        QTest::newRow("readings, 266.5 rounds to 266")
            << "readings" << QSize(1024, 768) << QPoint(266, 505) << QSize(491, 203);
        QTest::newRow("colours 1280x1024")
            << "colours" << QSize(1280, 1024) << QPoint(531, 643) << QSize(218, 321);
        QTest::newRow("alarms 1280x1024")
            << "alarms" << QSize(1280, 1024) << QPoint(479, 704) << QSize(322, 260);
        QTest::newRow("alarms, 351.5 rounds to 352")
            << "alarms" << QSize(1025, 768) << QPoint(352, 448) << QSize(322, 260);
        QTest::newRow("alarms, 352.5 rounds to 352")
            << "alarms" << QSize(1027, 768) << QPoint(352, 448) << QSize(322, 260);
        QTest::newRow("outputs 1280x1024, 426.5 rounds to 426")
            << "outputs" << QSize(1280, 1024) << QPoint(426, 738) << QSize(427, 226);
        // (1282 - 427) / 2 = 427.5 goes up to 428, where cutting off the fraction would give 427.
        QTest::newRow("outputs, 427.5 rounds to 428")
            << "outputs" << QSize(1282, 1024) << QPoint(428, 738) << QSize(427, 226);
        // No rounding takes part: (1281 - 427) / 2 = 427 exactly, and the top is 800 - 60 - 226 =
        // 514.
        QTest::newRow("outputs, whole")
            << "outputs" << QSize(1281, 800) << QPoint(427, 514) << QSize(427, 226);
        // clang-format on
    }
    void placement()
    {
        QFETCH(QString, window);
        QFETCH(QSize, desktop);
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, size);
        // The desktop size goes in at construction because the windows are placed at start; the
        // test itself moves nothing.
        TestProgram t(desktop);
        QWidget *w = dialog(t.program().windows, window);
        QVERIFY(w);
        QCOMPARE(w->pos(), topLeft);
        QCOMPARE(w->size(), size);
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(w->minimumSize(), size);
        QCOMPARE(w->maximumSize(), size);
        // The dialog has not been shown, so the position checked above is the one the program gave
        // it.
        QVERIFY(w->isHidden());
    }
};

ORTAVIX_TEST(DialogPlacementTest)
#include "dialog_placement_test.moc"
