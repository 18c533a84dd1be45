/*
 * Checks the about box of a whole test program: its place on the desktop, its texts and picture,
 * and how it is opened and hidden. Each test, and each row of a table, builds its own TestProgram,
 * so no window state passes from one to the next. The box is reached through the program's windows
 * and opened the way a user would, by the main window's action or toolbar button. Layout is
 * compared in exact pixels, while the picture is judged by how many of its pixels are light or
 * blue.
 */
#include "app/main_window.h"
#include "desktop/about_box.h"
#include "desktop/press_label.h"
#include "desktop/program_version.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/bevel_panel.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
// The box belongs to the program, so the reference must not be used after the TestProgram is gone.
AboutBox &aboutBox(TestProgram &t)
{
    return *t.program().windows.aboutBox;
}

// The labels of the box other than the picture, each with its place.
QList<QLabel *> textLabels(AboutBox &f)
{
    // Only direct children are taken, and the OK label stays in the list, so callers that treat it
    // differently have to test for it.
    QList<QLabel *> labels = f.findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    labels.removeOne(f.pictureLabel);
    return labels;
}
} // namespace

class AboutBoxTest : public QObject
{
    Q_OBJECT
private slots:
    // Without a window manager the inside is the whole window.
    void placedAtCreation_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("place");
        // left = (W - 420) / 2 with halves to even, top = H - 240 - 60
        QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(302, 468);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(750, 780);
        // This row and the next fix the rounding together. For (1025 - 420) / 2 = 302.5 rounding
        // halves up would give 303, and for (1027 - 420) / 2 = 303.5 cutting off the fraction
        // would give 303.
        QTest::newRow("302.5 goes down") << QSize(1025, 768) << QPoint(302, 468);
        QTest::newRow("303.5 goes up") << QSize(1027, 800) << QPoint(304, 500);
    }
    void placedAtCreation()
    {
        QFETCH(QSize, desktop);
        QFETCH(QPoint, place);
        TestProgram t(desktop);
        AboutBox &f = aboutBox(t);
        // The place and size must be right before the box is ever shown.
        QVERIFY(f.isHidden());
        QCOMPARE(f.size(), QSize(420, 240));
        QCOMPARE(f.pos(), place);
    }

    void windowLook()
    {
        TestProgram t;
        AboutBox &f = aboutBox(t);
        QCOMPARE(f.windowTitle(), QString("Об авторах"));
        QVERIFY(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(f.palette().color(QPalette::Window),
                 QApplication::palette().color(QPalette::Button));
        QCOMPARE(f.pictureLabel->geometry(), QRect(0, 0, 420, 240));
        QCOMPARE(f.size(), f.pictureLabel->size()); // no strips beside or under it
        QCOMPARE(f.okBevel->geometry(), QRect(168, 208, 81, 25));
        QVERIFY(!f.okBevel->isLowered());
        // The label is a little smaller than its frame, 78 by 16 within 81 by 25, and the spaces
        // around OK are part of its text.
        QCOMPARE(f.okLabel->geometry(), QRect(168, 212, 78, 16));
        QCOMPARE(f.okLabel->text(), QString(10, ' ') + "OK" + QString(10, ' '));
        QCOMPARE(f.okLabel->font().pixelSize(), 13);
        QCOMPARE(f.okLabel->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f.okBevel->focusPolicy(), Qt::NoFocus);
    }

    void headingsAndTitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Label18") << "Label18" << QPoint(175, 0) << "Ortavix" << true;
        QTest::newRow("Label19") << "Label19" << QPoint(73, 18) << "универсальный многоканальный"
                                 << true;
        QTest::newRow("Label20") << "Label20" << QPoint(42, 34)
                                 << "аналогово-цифровой преобразователь" << true;
        QTest::newRow("software") << "Label2" << QPoint(5, 58)
                                  << "Автор программной части:" << false;
        QTest::newRow("hardware") << "Label3" << QPoint(220, 58)
                                  << "Автор аппаратной части:" << false;
    }
    void headingsAndTitles()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, at);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        TestProgram t;
        // Found by object name, so these names have to stay as they are. The pointer is checked
        // first, so a renamed label fails the test instead of crashing it.
        auto *label = aboutBox(t).findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->pos(), at);
        QCOMPARE(label->text(), text);
        // Set in pixels, not points, so the text keeps its size whatever the screen's resolution
        // and goes on fitting the fixed places.
        QCOMPARE(label->font().pixelSize(), 16);
        QCOMPARE(label->font().bold(), bold);
        QVERIFY(!label->autoFillBackground()); // the clouds show through
    }

    void creditsNameTheVersionAndLicence()
    {
        TestProgram t;
        AboutBox &f = aboutBox(t);
        // With an empty version the search below would match any label that has the word alone,
        // and the count would prove nothing.
        QVERIFY(!programVersion().isEmpty());
        int shown = 0;
        // Counting over all the labels, instead of looking at one, also catches a version shown
        // twice. The version may be part of a longer text, while the licence must be the label's
        // whole text.
        for (QLabel *l : textLabels(f))
            shown += l->text().contains("версия " + programVersion());
        QCOMPARE(shown, 1);
        int licence = 0;
        for (QLabel *l : textLabels(f))
            licence += l->text() == "лицензия GPL 2 или новее";
        QCOMPARE(licence, 1);
    }

    // Every text fits on the picture (the OK label inside its frame) and no
    // two texts overlap, so nothing is cut off or drawn over another.
    void textsFitWithoutOverlap()
    {
        TestProgram t;
        AboutBox &f = aboutBox(t);
        const QList<QLabel *> labels = textLabels(f);
        QCOMPARE(labels.size(), 15); // three titles, two headings, six credits, three notes, OK
        for (QLabel *l : labels) {
            const QRect r = l->geometry();
            // The place of each label is taken relative to the box, and the picture starts at 0,
            // 0, so the two rectangles can be compared directly.
            QVERIFY2(f.pictureLabel->geometry().contains(r), qPrintable(l->objectName()));
            if (l != f.okLabel) {
                // The OK label is left out here because it belongs on the frame; the check after
                // the loop holds it there. For the others the size hint is the width the text
                // needs, so a narrower label would cut it off.
                QVERIFY2(r.bottom() < f.okBevel->y(), qPrintable(l->objectName()));
                QVERIFY2(l->sizeHint().width() <= r.width(), qPrintable(l->objectName()));
            }
            // The three titles stand 16 pixels apart by design; their line
            // boxes overlap, their glyphs do not.
            const QList<QLabel *> titles = {f.programNameLabel, f.kindLabel, f.kindSecondLineLabel};
            // A pair is excused only when both are titles; a title over any other label still
            // fails.
            for (QLabel *other : labels)
                QVERIFY2(l == other || (titles.contains(l) && titles.contains(other)) ||
                             !r.intersects(other->geometry()),
                         qPrintable(l->objectName() + " over " + other->objectName()));
        }
        QVERIFY(f.okBevel->geometry().contains(f.okLabel->geometry()));
    }

    void pictureIsDecodedLightBlue()
    {
        TestProgram t;
        AboutBox &f = aboutBox(t);
        t.mainWindow().aboutAction->trigger();
        const QPixmap shown = f.pictureLabel->pixmap();
        QCOMPARE(shown.size(), QSize(420, 240));
        QVERIFY(f.pictureLabel->hasScaledContents());
        const QImage image = shown.toImage().convertToFormat(QImage::Format_RGB32);
        // Every pixel counted as sky is also counted as bluish. White with 255 in each channel is
        // bluish only, as its blue does not exceed its red by 20, while red 150 with blue 230
        // counts as both.
        int sky = 0, bluish = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                bluish += c.blue() >= c.red() && c.blue() >= 200;
                sky += c.blue() >= c.red() + 20 && c.blue() >= 200;
            }
        const int all = image.width() * image.height();
        // Of 420 * 240 = 100800 pixels more than 50400 must be sky and more than 98784 light. A
        // picture with red and blue swapped would fail the first, as its sky would have more red
        // than blue.
        QVERIFY2(sky > all / 2, qPrintable(QString("%1 of %2 sky blue").arg(sky).arg(all)));
        QVERIFY2(bluish > all * 98 / 100,
                 qPrintable(QString("%1 of %2 light").arg(bluish).arg(all)));
    }

    void okLabel_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("releaseAt"); // in the label
        QTest::addColumn<bool>("hidden");
        const QPoint inside(39, 8);
        QTest::newRow("click") << Qt::LeftButton << inside << true;
        // The label is 78 by 16, so 77, 15 is the last point inside it and x = 78 in the next row
        // is the first one off it.
        QTest::newRow("released at the edge") << Qt::LeftButton << QPoint(77, 15) << true;
        QTest::newRow("moved off right") << Qt::LeftButton << QPoint(78, 8) << false;
        QTest::newRow("moved off above") << Qt::LeftButton << QPoint(39, -1) << false;
        QTest::newRow("moved far off") << Qt::LeftButton << QPoint(-150, 40) << false;
        // A right press moves the frame like a left one, but its release leaves the box open.
        QTest::newRow("right button") << Qt::RightButton << inside << false;
    }
    void okLabel()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, hidden);
        TestProgram t;
        AboutBox &f = aboutBox(t);
        t.mainWindow().aboutAction->trigger();
        QVERIFY(f.isVisible());

        QTest::mousePress(f.okLabel, button, {}, QPoint(39, 8));
        // The frame goes down for either button and comes up on release wherever the mouse is;
        // only hiding the box depends on the button and the place.
        QVERIFY(f.okBevel->isLowered());
        QTest::mouseMove(f.okLabel, releaseAt);
        QVERIFY(f.okBevel->isLowered()); // held down until released
        QTest::mouseRelease(f.okLabel, button, {}, releaseAt);
        QVERIFY(!f.okBevel->isLowered());
        QCOMPARE(f.isHidden(), hidden);
    }

    void showsFromMenuAndToolbarAndKeepsItsPlace()
    {
        TestProgram t(QSize(1024, 768));
        AboutBox &f = aboutBox(t);
        const QPoint place = f.pos();
        t.mainWindow().aboutAction->trigger();
        QVERIFY(f.isVisible());
        // The main window must stay usable while the box is open, so the box may not block it.
        QVERIFY(!f.isModal());
        QVERIFY(t.mainWindow().isEnabled());
        QTest::mouseClick(f.okLabel, Qt::LeftButton);
        QVERIFY(f.isHidden());
        QCOMPARE(f.pos(), place);

        t.mainWindow().show();
        QTest::mouseClick(t.mainWindow().aboutButton, Qt::LeftButton);
        QVERIFY(f.isVisible());
        QCOMPARE(f.pos(), place);
        // The box is used again after being closed, so closing must only hide it; a box deleted on
        // close would leave f pointing at nothing.
        QVERIFY(f.close()); // the close button hides it as well
        QVERIFY(f.isHidden());
        t.mainWindow().aboutAction->trigger();
        QVERIFY(f.isVisible());
        QCOMPARE(f.pos(), place);
    }
};

// The moc file is included after the class because Q_OBJECT stands in a .cpp file: the generated
// code needs to see the whole class.
ORTAVIX_TEST(AboutBoxTest)
#include "about_box_test.moc"
