// Windows framed by a real window manager (see run.sh): what the program
// places by its outer frame, and what it captures inside it.

#include "app/main_window.h"
#include "chart/chart_image.h"
#include "desktop/about_box.h"
#include "pictures/picture_viewer.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QTest>

namespace {

// True once the window manager has put a frame round the window.
bool framed(const QWidget &w)
{
    return w.isVisible() && w.frameGeometry() != w.geometry();
}

} // namespace

class WindowFramesTest : public QObject
{
    Q_OBJECT
private slots:
    // The picture fills the inside; the outer frame is centred, its bottom
    // 60 pixels above the desktop's.
    void aboutBoxPlacedByItsFrame()
    {
        TestProgram t;
        AboutBox &f = *t.program().windows.aboutBox;
        t.mainWindow().aboutAction->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(framed(f), 10000);
        QCOMPARE(f.size(), QSize(420, 240));
        QCOMPARE(f.pictureLabel->geometry(), f.rect());
        const QSize desktop = t.desktop->geometry().size();
        QTRY_COMPARE_WITH_TIMEOUT(f.frameGeometry().y() + f.frameGeometry().height(),
                                  desktop.height() - 60, 10000);
        const int spare = desktop.width() - f.frameGeometry().width();
        QVERIFY2(
            qAbs(2 * f.frameGeometry().x() - spare) <= 1,
            qPrintable(QString("frame at %1 of %2 spare").arg(f.frameGeometry().x()).arg(spare)));

        // Shown again, it keeps its place.
        const QRect outer = f.frameGeometry();
        f.dismiss();
        t.mainWindow().aboutAction->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(framed(f), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.frameGeometry(), outer, 10000);
    }

    // Loaded, then shown, as after its open dialog; the frame's corner at
    // (0, 77) whatever the picture's size.
    void viewerFrameAtItsPlace()
    {
        TestProgram t;
        PictureViewer &viewer = *t.program().windows.pictureViewer;
        const QString path = QDir(t.dir()).filePath("p.bmp");
        for (const QSize size : {QSize(120, 90), QSize(300, 200)}) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(path, "bmp"));
            viewer.loadFile(path);
            viewer.show();
            QTRY_VERIFY_WITH_TIMEOUT(framed(viewer), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(viewer.size(), size, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(viewer.frameGeometry().topLeft(), QPoint(0, 77), 10000);
        }
    }

    // However tall the frame and bars, the picture holds the chart alone: its
    // last row is the chart's, never a white band below the panel.
    void chartCaptureHoldsOnlyTheChart()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        QTRY_VERIFY_WITH_TIMEOUT(framed(f), 10000);
        t.engine().toggleEmulation();
        for (int i = 0; i < 50; ++i)
            t.engine().acquisitionTick();
        const QImage capture = f.captureChart();
        const QSize byFigures = f.frameGeometry().size() - QSize(154, 129);
        QCOMPARE(capture.size(), byFigures.boundedTo(f.chartPanel->size()));
        const QImage chart = f.chartImage->canvas()
                                 .copy(QRect(QPoint(0, 0), capture.size()))
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(capture.convertToFormat(QImage::Format_RGB32), chart);
    }
};

ORTAVIX_TEST(WindowFramesTest)
#include "window_frames_test.moc"
