/*
 * Renders each picture in one shared list and judges the pixels: the square has the size asked
 * for, enough of it is solid, its corners are clear, and no two pictures are equal. Both tests
 * draw from that list, so a command added to it is covered by both. The first test makes a data
 * row of each picture and size, while the second needs all pictures of one size at once, so its
 * rows hold sizes alone.
 */
#include "support/test_registry.h"
#include "widgets/command_icons.h"

#include <QImage>
#include <QTest>
#include <iterator>

namespace {

struct Picture {
    CommandIcon icon;
    int channel;
    QString name;
};

// Every command picture, and the indicator once per channel.
QList<Picture> allPictures()
{
    // Names stand in the order of the enum's values, because the loop below uses the value as the
    // index. They serve as labels for rows and failure messages.
    const char *names[] = {"Start",      "Stop",     "PortSetup", "Inputs", "Outputs", "Colours",
                           "Emulation",  "ViewFile", "SaveChart", "Print",  "Offsets", "Readings",
                           "Alarm",      "ToTray",   "Help",      "About",  "Exit",    "Indicator",
                           "MainWindow", "Restore",  "History"};
    // The count holds while History is the last enumerator and the values run from 0 without gaps:
    // 21 names, so History is 20.
    static_assert(std::size(names) == int(CommandIcon::History) + 1);
    QList<Picture> pictures;
    for (int i = 0; i <= int(CommandIcon::History); ++i) {
        const auto icon = CommandIcon(i);
        pictures.push_back({icon, 0, names[i]});
        // Indicator is listed with channel 0 like the others and then with 1 to 5, which makes 21
        // + 5 = 26 pictures.
        if (icon == CommandIcon::Indicator) {
            for (int channel = 1; channel <= 5; ++channel)
                pictures.push_back({icon, channel, QStringLiteral("Indicator %1").arg(channel)});
        }
    }
    return pictures;
}

// One fixed format for all images, so that comparing two of them compares pixels and alpha is read
// the same way everywhere.
QImage render(const Picture &picture, int size)
{
    return commandPixmap(picture.icon, size, picture.channel)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Lets the enum travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(CommandIcon)

class CommandIconsTest : public QObject
{
    Q_OBJECT
private slots:
    void drawnOnTransparentGround_data()
    {
        QTest::addColumn<CommandIcon>("icon");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("size");
        for (int size : {16, 41}) {
            for (const Picture &picture : allPictures()) {
                QTest::addRow("%s at %d px", qPrintable(picture.name), size)
                    << picture.icon << picture.channel << size;
            }
        }
    }
    void drawnOnTransparentGround()
    {
        QFETCH(CommandIcon, icon);
        QFETCH(int, channel);
        QFETCH(int, size);
        const QImage image = render({icon, channel, {}}, size);
        QCOMPARE(image.size(), QSize(size, size));

        // Solid means at least half opaque. At 16 px the square has 256 pixels, so 13 solid ones
        // pass (13 * 20 = 260) and 12 do not (240).
        int solid = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                solid += qAlpha(image.pixel(x, y)) >= 128;
        }
        // A glyph, not a speck: at least a twentieth of the square is solid.
        QVERIFY2(solid * 20 >= size * size,
                 qPrintable(QStringLiteral("%1 solid pixels").arg(solid)));

        // Alpha must be exactly 0, so even a faint smoothed edge that reaches a corner fails.
        const int last = size - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }

    void everyPictureDiffers_data()
    {
        QTest::addColumn<int>("size");
        // clang-format off
        QTest::newRow("16 px") << 16;
        QTest::newRow("41 px") << 41;
        // clang-format on
    }
    void everyPictureDiffers()
    {
        QFETCH(int, size);
        const QList<Picture> pictures = allPictures();
        QList<QImage> images;
        for (const Picture &picture : pictures)
            images.push_back(render(picture, size));
        // Starting b after a compares each pair once and no picture with itself: 325 pairs for 26
        // pictures.
        for (int a = 0; a < images.size(); ++a) {
            for (int b = a + 1; b < images.size(); ++b) {
                QVERIFY2(images[a] != images[b],
                         qPrintable(pictures[a].name + " looks the same as " + pictures[b].name));
            }
        }
    }
};

ORTAVIX_TEST(CommandIconsTest)
#include "command_icons_test.moc"
