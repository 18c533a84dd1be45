// A window's repaints are held to one per screen frame, and the last change
// before the changes stop is still shown.

#include "platform/frame_clock.h"
#include "support/paint_counter.h"
#include "support/test_registry.h"
#include "widgets/frame_pacer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTest>

class FramePacerTest : public QObject
{
    Q_OBJECT
private slots:
    void onePaintPerFrameAndTheLastChangeShown()
    {
        QWidget window;
        auto *label = new QLabel(&window);
        label->resize(200, 30);
        FramePacer pacer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Installed after the window is exposed, so paints made before that are not counted.
        PaintCounter counter;
        label->installEventFilter(&counter);

        QElapsedTimer clock;
        clock.start();
        int change = 0;
        // Changes the text as fast as the loop allows and runs the event loop after each change,
        // giving every change a chance to paint.
        while (clock.elapsed() < 300) {
            label->setText(QString::number(++change));
            QCoreApplication::processEvents();
        }
        // The 1 added covers the frame under way. If a frame took 16 ms, 300 ms would give 18 + 1
        // = 19 frames, and 20 paints would still pass.
        const qint64 frames = clock.elapsed() / FrameClock::frameMs() + 1;
        QVERIFY2(counter.paints <= frames + 1,
                 qPrintable(QStringLiteral("%1 paints in %2 frames, %3 changes")
                                .arg(counter.paints)
                                .arg(frames)
                                .arg(change)));
        // The paint limit proves something only if changes far outnumber frames; with 19 frames,
        // more than 76 are needed.
        QVERIFY(change > 4 * frames);

        // The held repaint comes when its frame is due.
        const QImage last = label->grab().toImage();
        // Grabbing the label draws it afresh with the last text, while the screen shows what was
        // really painted, so the comparison is retried until the two agree.
        QTRY_COMPARE(window.screen()->grabWindow(window.winId()).toImage().copy(label->geometry()),
                     last.convertToFormat(QImage::Format_RGB32));
    }
};

ORTAVIX_TEST(FramePacerTest)
#include "frame_pacer_test.moc"
