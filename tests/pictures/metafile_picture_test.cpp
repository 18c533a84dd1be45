// Metafiles written by libuemf's own writer, each drawing a known shape; the
// rendered pixels are checked inside and outside the shape.

#include "metafile_writers.h"
#include "pictures/metafile/metafile_canvas.h"
#include "pictures/metafile/metafile_picture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>

#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>

namespace {
using namespace metafiles;
// A pixel that must (or must not) have a colour.
struct Probe {
    QPoint at;
    QColor colour;
    // False turns the check round: the pixel must differ from `colour`.
    bool same = true;
};

// Pixels of a colour (within a tolerance, for smoothed edges) in a box.
int countNear(const QImage &image, const QRect &box, const QColor &colour)
{
    // QRect's right() and bottom() are inclusive, so the loops visit exactly width times height
    // pixels: QRect(100, 40, 90, 25) covers x 100 to 189 and y 40 to 64. The box must lie within
    // the image.
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 59. Against blue (0, 0, 255), a slightly smoothed
            // (50, 50, 255) counts, while a half-blended (128, 128, 255) and white do not.
            if (std::abs(c.red() - colour.red()) < 60 &&
                std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

// The comparison is exact, so probes must keep a few pixels away from edges that may be smoothed.
// A failing QVERIFY2 returns from this function alone and the caller carries on, which is why both
// callers make it their last statement.
void checkProbes(const QImage &image, const QList<Probe> &probes)
{
    for (const Probe &p : probes) {
        const QColor got = image.pixelColor(p.at);
        if (p.same)
            QVERIFY2(got == p.colour, qPrintable(QStringLiteral("(%1,%2) is %3, wanted %4")
                                                     .arg(p.at.x())
                                                     .arg(p.at.y())
                                                     .arg(got.name(), p.colour.name())));
        else
            QVERIFY2(got != p.colour, qPrintable(QStringLiteral("(%1,%2) should not be %3")
                                                     .arg(p.at.x())
                                                     .arg(p.at.y())
                                                     .arg(got.name())));
    }
}

// A 2 x 2 bottom-up DIB: red, green on top; blue, yellow below.
QByteArray quadrantPixels()
{
    // Rows of 2 BGR pixels padded to 8 bytes, the bottom row first.
    return QByteArray("\xFF\x00\x00\x00\xFF\xFF\x00\x00"
                      "\x00\x00\xFF\x00\xFF\x00\x00\x00",
                      16);
}
} // namespace

using EmfBuild = std::function<void(EmfWriter &)>;
using WmfBuild = std::function<void(WmfWriter &)>;
// Types used in addColumn() and QFETCH must be known to the meta-type system. The macros have to
// stand outside any namespace and before the first use of the types.
Q_DECLARE_METATYPE(EmfBuild)
Q_DECLARE_METATYPE(WmfBuild)
Q_DECLARE_METATYPE(QList<Probe>)

class MetafilePictureTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Shared by both formats, so the paths run p1.emf, p2.wmf and so on, and no picture overwrites
    // another.
    int m_files = 0;
    QString nextPath(const char *ext)
    {
        return m_dir.filePath(QStringLiteral("p%1.%2").arg(++m_files).arg(ext));
    }

    // Runs `build` between creating the writer and finishing it, and returns the bytes of the
    // finished file. The default size of 200 x 100 is the image size that emfShapes() expects, so
    // the drawing coordinates can be read as pixels there.
    QByteArray emf(const EmfBuild &build, int w = 200, int h = 100)
    {
        EmfWriter writer(nextPath("emf"), w, h);
        build(writer);
        return writer.finish();
    }
    // The counterpart of emf() for the older format, with the same default size, so that both sets
    // of shapes can be probed with the same coordinates.
    QByteArray wmf(const WmfBuild &build, int w = 200, int h = 100)
    {
        WmfWriter writer(nextPath("wmf"), w, h);
        build(writer);
        return writer.finish();
    }

private slots:
    // Without a directory no picture could be written. When initTestCase() fails, Qt Test runs
    // none of the test functions.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row stores a drawing function and not a finished file; emfShapes() builds and renders
    // it. The values streamed into a row must match the columns in type and order.
    void emfShapes_data()
    {
        QTest::addColumn<EmfBuild>("build");
        QTest::addColumn<QList<Probe>>("probes");
        const QColor red(Qt::red), white(Qt::white), blue(Qt::blue);

        QTest::newRow("filled rectangle") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // With no pen the fill alone decides the edge. The corner probes lie 2 or 3 pixels
            // inside, and the white ones 3 pixels outside each side: x 17 and 83, y 7 and 63.
            w.add(U_EMRRECTANGLE_set(U_RECTL{20, 10, 80, 60}));
        }) << QList<Probe>{{{22, 12}, red},   {{77, 57}, red},  {{50, 35}, red},  {{17, 35}, white},
                           {{83, 35}, white}, {{50, 7}, white}, {{50, 63}, white}};

        QTest::newRow("polyline") << EmfBuild([](EmfWriter &w) {
            // A pen 5 wide reaches about 2.5 pixels to each side of y = 20, so y = 14 and y = 26
            // must stay white. The probe at (100, 50) is the midpoint between the last point and
            // the first: it would turn blue if the polyline were closed.
            w.pen(Blue, 5);
            const U_POINTL points[] = {{10, 20}, {190, 20}, {190, 80}};
            w.add(U_EMRPOLYLINE_set(U_RECTL{10, 20, 190, 80}, 3, points));
        })
                                  << QList<Probe>{{{100, 20}, blue},
                                                  {{190, 50}, blue},
                                                  {{100, 26}, white},
                                                  {{100, 14}, white},
                                                  {{100, 50}, white}};

        QTest::newRow("16-bit polygon") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // At y = 30 the triangle is a quarter of its full width, from 87.5 to 112.5. The
            // probes at x = 60 and x = 140 are thus inside its bounding box but outside the shape,
            // which tells a polygon from a filled box.
            const U_POINT16 points[] = {{100, 10}, {150, 90}, {50, 90}};
            w.add(U_EMRPOLYGON16_set(U_RECTL{50, 10, 150, 90}, 3, points));
        })
                                        << QList<Probe>{{{100, 60}, red},
                                                        {{100, 85}, red},
                                                        {{60, 30}, white},
                                                        {{140, 30}, white},
                                                        {{100, 95}, white}};

        QTest::newRow("ellipse") << EmfBuild([](EmfWriter &w) {
            w.brush(Blue);
            w.nullPen();
            // Centre (100, 50), radius 50. The probe (55, 50) is 45 from the centre and blue; (55,
            // 5) is about 64 away and white, although it lies in the bounding box.
            w.add(U_EMRELLIPSE_set(U_RECTL{50, 0, 150, 100}));
        }) << QList<Probe>{{{100, 50}, blue}, {{55, 50}, blue},   {{100, 5}, blue},
                           {{55, 5}, white},  {{145, 95}, white}, {{45, 50}, white}};

        QTest::newRow("pen of a rectangle with a null brush")
            << EmfBuild([](EmfWriter &w) {
                   // The null brush is a stock object, selected by its fixed index, so no handle
                   // table is passed.
                   w.add(selectobject_set(U_NULL_BRUSH, nullptr));
                   w.pen(Blue, 4);
                   // The pen, 4 wide, straddles the edge by about 2 pixels each way. The edge
                   // probes are blue, the middle at (60, 50) stays empty, and (60, 86) is past the
                   // bottom line.
                   w.add(U_EMRRECTANGLE_set(U_RECTL{20, 20, 100, 80}));
               })
            << QList<Probe>{
                   {{20, 50}, blue}, {{60, 80}, blue}, {{60, 50}, white}, {{60, 86}, white}};

        QTest::newRow("stretched bitmap")
            << EmfBuild([](EmfWriter &w) {
                   // Two pixels of 3 bytes make 6, padded to 8 per row, so two rows give the image
                   // size of 16.
                   const U_BITMAPINFOHEADER header =
                       bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 2835, 2835, 0, 0);
                   // No colour table is given, because 24-bit pixels carry their colours
                   // themselves.
                   PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
                   QByteArray px = quadrantPixels();
                   // The 2 x 2 source fills 40 x 40 pixels from (100, 20), so each source pixel
                   // becomes a 20 x 20 square and all four meet at (120, 40). The bounds are
                   // inclusive, hence 139 = 100 + 40 - 1. The probes (118, 38) and (121, 41) sit
                   // close to the meeting point, where blending would change the colours.
                   w.add(U_EMRSTRETCHDIBITS_set(U_RECTL{100, 20, 139, 59}, U_POINTL{100, 20},
                                                U_POINTL{40, 40}, U_POINTL{0, 0}, U_POINTL{2, 2},
                                                U_DIB_RGB_COLORS, U_SRCCOPY, info, px.size(),
                                                px.data()));
                   // The info block is on the heap and belongs to the caller; it is released only
                   // after the record has been built from it.
                   free(info);
               })
            << QList<Probe>{{{105, 25}, red},
                            {{134, 25}, QColor(0, 255, 0)},
                            {{105, 54}, blue},
                            {{134, 54}, QColor(255, 255, 0)},
                            {{95, 40}, white},
                            {{145, 40}, white},
                            // Pixels repeat, not blend, unless the stretch mode says halftone.
                            {{118, 38}, red},
                            {{121, 41}, QColor(255, 255, 0)}};

        // The source is a single pixel stretched over the whole 40 x 40 target, so opposite
        // corners are both blue. Counting source rows from the top would pick the red pixel
        // instead.
        QTest::newRow("bitmap source counted from the bottom row") << EmfBuild([](EmfWriter &w) {
            const U_BITMAPINFOHEADER header =
                bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 2835, 2835, 0, 0);
            PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
            QByteArray px = quadrantPixels();
            // Source (0, 0) of a bottom-up bitmap is its lower left pixel.
            w.add(U_EMRSTRETCHDIBITS_set(U_RECTL{100, 20, 139, 59}, U_POINTL{100, 20},
                                         U_POINTL{40, 40}, U_POINTL{0, 0}, U_POINTL{1, 1},
                                         U_DIB_RGB_COLORS, U_SRCCOPY, info, px.size(), px.data()));
            free(info);
        }) << QList<Probe>{{{105, 25}, blue}, {{134, 54}, blue}, {{145, 40}, white}};

        QTest::newRow("anisotropic window onto the viewport") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // Windows honours window and viewport extents only in the isotropic and anisotropic
            // modes, so the mode comes before them.
            w.add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
            // The window origin is subtracted before scaling: (12 - 10) * 200 / 20 = 20 and (16 -
            // 10) * 200 / 20 = 60, and likewise 100 / 10 for y. If the origin were ignored, the
            // rectangle would start at 120.
            w.add(U_EMRSETWINDOWORGEX_set(U_POINTL{10, 10}));
            w.add(U_EMRSETWINDOWEXTEX_set(U_SIZEL{20, 10}));
            w.add(U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{200, 100}));
            // Logical (12, 12)-(16, 16) is pixels (20, 20)-(60, 60).
            w.add(U_EMRRECTANGLE_set(U_RECTL{12, 12, 16, 16}));
        }) << QList<Probe>{{{22, 22}, red},   {{57, 57}, red},   {{17, 40}, white},
                           {{63, 40}, white}, {{40, 63}, white}, {{15, 15}, white}};

        // The two points give the start and end directions seen from the centre (100, 50): right,
        // then up. The arc runs counter-clockwise, as is the default, so only the upper right
        // quarter is filled. Run clockwise, it would fill the other three, and each of the four
        // probes would fail.
        QTest::newRow("pie from three to twelve o'clock") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            w.add(U_EMRPIE_set(U_RECTL{50, 0, 150, 100}, U_POINTL{150, 50}, U_POINTL{100, 0}));
        })
                                                          << QList<Probe>{{{120, 30}, red},
                                                                          {{80, 30}, white},
                                                                          {{120, 70}, white},
                                                                          {{80, 70}, white}};

        QTest::newRow("fixed map mode, y upwards") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // A tenth of a millimetre is one pixel here; y grows upwards
            // from the viewport origin at the bottom.
            w.add(U_EMRSETMAPMODE_set(U_MM_LOMETRIC));
            // A pixel's y is 100 minus the logical y, so 10 to 60 becomes 90 down to 40. That is
            // why y = 45 and 80 are red while 35 and 95 are white. Drawn without the flip, the
            // rectangle would also cover y = 35.
            w.add(U_EMRSETVIEWPORTORGEX_set(U_POINTL{0, 100}));
            w.add(U_EMRRECTANGLE_set(U_RECTL{20, 10, 80, 60}));
        })
                                                   << QList<Probe>{{{50, 80}, red},
                                                                   {{50, 45}, red},
                                                                   {{50, 35}, white},
                                                                   {{50, 95}, white},
                                                                   {{85, 80}, white}};

        QTest::newRow("alpha-blended bitmap") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // The red ground on which the bitmap is blended; it shows wherever the bitmap is
            // transparent or does not reach.
            w.add(U_EMRRECTANGLE_set(U_RECTL{100, 20, 180, 80}));
            // Two pixels: a transparent one, an opaque blue one.
            const U_BITMAPINFOHEADER header =
                bitmapinfoheader_set(2, 1, 1, 32, U_BI_RGB, 8, 2835, 2835, 0, 0);
            PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
            // The length is given because the data begins with zero bytes, at which a plain C
            // string would end. Each pixel is blue, green, red, alpha.
            QByteArray px("\x00\x00\x00\x00\xFF\x00\x00\xFF", 8);
            // Two source pixels over 80 x 40 make halves of 40 each: x 100 to 139 lets the red
            // through, x 140 to 179 is blue. The constant alpha of 255 adds no fading of its own.
            // The target ends at y = 60, so (170, 70) is still red.
            w.add(U_EMRALPHABLEND_set(
                U_RECTL{100, 20, 179, 59}, U_POINTL{100, 20}, U_POINTL{80, 40}, U_POINTL{0, 0},
                U_POINTL{2, 1}, xform_set(1, 0, 0, 1, 0, 0), Red, U_DIB_RGB_COLORS,
                U_BLEND{0, 0, 255, U_AC_SRC_ALPHA}, info, px.size(), px.data()));
            free(info);
        }) << QList<Probe>{{{110, 30}, red}, {{170, 30}, blue}, {{170, 70}, red}};

        QTest::newRow("world transform") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // Doubled and moved 10 to the right: (10, 10)-(30, 30) is (30, 20)-(70, 60).
            w.add(U_EMRSETWORLDTRANSFORM_set(xform_set(2, 0, 0, 2, 10, 0)));
            // The probes fix the order of the steps, scaling before moving. Moved first, the left
            // edge would be at (10 + 10) * 2 = 40 and the right one at 80, so (33, 23) would be
            // white and (73, 40) red.
            w.add(U_EMRRECTANGLE_set(U_RECTL{10, 10, 30, 30}));
        }) << QList<Probe>{{{33, 23}, red},   {{67, 57}, red},   {{27, 40}, white},
                           {{73, 40}, white}, {{50, 17}, white}, {{50, 63}, white}};

        QTest::newRow("clip region in device pixels") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // Two strips with a gap from x = 60 to 140. One rectangle is drawn across both, and
            // its middle must be missing at x = 65 and 100.
            U_RECTL rects[] = {{0, 0, 60, 100}, {140, 0, 200, 100}};
            PU_RGNDATA region = rgndata_set(rgndataheader_set(2, U_RECTL{0, 0, 200, 100}), rects);
            w.add(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, region));
            // The region data is on the heap as well and is freed once its record exists.
            free(region);
            w.add(U_EMRRECTANGLE_set(U_RECTL{20, 20, 180, 80}));
        })
                                                      << QList<Probe>{{{40, 50}, red},
                                                                      {{160, 50}, red},
                                                                      {{100, 50}, white},
                                                                      {{65, 50}, white}};

        // Red is selected when the state is saved, blue after it. No brush is selected between the
        // restore and the second rectangle, so its red can come only from the restored state. The
        // argument -1 means the state saved last.
        QTest::newRow("restoring the DC restores the brush") << EmfBuild([](EmfWriter &w) {
            w.nullPen();
            w.brush(Red);
            w.add(U_EMRSAVEDC_set());
            w.brush(Blue);
            w.add(U_EMRRECTANGLE_set(U_RECTL{10, 10, 50, 50}));
            w.add(U_EMRRESTOREDC_set(-1));
            w.add(U_EMRRECTANGLE_set(U_RECTL{110, 10, 150, 50}));
        }) << QList<Probe>{{{30, 30}, blue}, {{130, 30}, red}, {{80, 30}, white}};

        QTest::newRow("clip rectangle") << EmfBuild([](EmfWriter &w) {
            w.brush(Red);
            w.nullPen();
            // The two clips add up: the first keeps x below 100, the second cuts a hole from 40 to
            // 60 out of what is left. (120, 50) lies in the rectangle but past the first clip,
            // (50, 50) in the hole.
            w.add(U_EMRINTERSECTCLIPRECT_set(U_RECTL{0, 0, 100, 100}));
            w.add(U_EMREXCLUDECLIPRECT_set(U_RECTL{40, 40, 60, 60}));
            w.add(U_EMRRECTANGLE_set(U_RECTL{20, 20, 180, 80}));
        }) << QList<Probe>{{{30, 30}, red}, {{50, 50}, white}, {{95, 30}, red}, {{120, 50}, white}};

        QTest::newRow("filled path")
            << EmfBuild([](EmfWriter &w) {
                   w.brush(Blue);
                   // Between begin and end the moves and lines are collected, not drawn; only the
                   // fill record paints them. Closing the figure adds the edge from (120, 80) back
                   // to (20, 20). At x = 40 that edge is at y = 32, so (40, 60) is below it and
                   // white; at x = 115 it is at y = 77, so (115, 70) is inside.
                   w.add(U_EMRBEGINPATH_set());
                   w.add(U_EMRMOVETOEX_set(U_POINTL{20, 20}));
                   w.add(U_EMRLINETO_set(U_POINTL{120, 20}));
                   w.add(U_EMRLINETO_set(U_POINTL{120, 80}));
                   w.add(U_EMRCLOSEFIGURE_set());
                   w.add(U_EMRENDPATH_set());
                   w.add(U_EMRFILLPATH_set(U_RECTL{20, 20, 120, 80}));
               })
            << QList<Probe>{
                   {{110, 30}, blue}, {{115, 70}, blue}, {{40, 60}, white}, {{130, 50}, white}};
    }
    void emfShapes()
    {
        QFETCH(EmfBuild, build);
        QFETCH(QList<Probe>, probes);
        // Starts with a text so that the check for an empty error shows that renderEmf() cleared
        // it, and not that it was empty all along.
        QString error = QStringLiteral("unchanged");
        const QImage image = renderEmf(emf(build), &error);
        // Checked before the size and the probes, since a null image has no pixels to look at; the
        // failure prints the renderer's own reason.
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), QSize(200, 100));
        QVERIFY(error.isEmpty());
        checkProbes(image, probes);
    }

    void emfText_data()
    {
        QTest::addColumn<quint32>("align");
        // `inked` is where the letters must appear, `clear` where no blue may be. Each pair leaves
        // a gap of about 2 pixels at the reference point for smoothed edges.
        QTest::addColumn<QRect>("inked");
        QTest::addColumn<QRect>("clear");
        // Text at (100, 40): the box of its ink depends on the alignment.
        // clang-format off
        QTest::newRow("left, top") << quint32(U_TA_LEFT | U_TA_TOP) << QRect(100, 40, 90, 25) << QRect(0, 0, 98, 100);
        // The text ends at x = 100, so its ink lies in x 10 to 99 and nothing may appear from 102
        // on.
        QTest::newRow("right, top") << quint32(U_TA_RIGHT | U_TA_TOP) << QRect(10, 40, 90, 25) << QRect(102, 0, 98, 100);
        // The text stands on y = 40, so its ink lies in y 15 to 39 and everything from 42 down
        // must be clear.
        QTest::newRow("left, bottom") << quint32(U_TA_LEFT | U_TA_BOTTOM) << QRect(100, 15, 90, 25) << QRect(0, 42, 200, 58);
        // clang-format on
    }
    void emfText()
    {
        QFETCH(quint32, align);
        QFETCH(QRect, inked);
        QFETCH(QRect, clear);
        const QByteArray bytes = emf([align](EmfWriter &w) {
            // A transparent background leaves only the glyphs, so the blue pixels counted are ink.
            w.add(U_EMRSETBKMODE_set(U_TRANSPARENT));
            w.add(U_EMRSETTEXTCOLOR_set(Blue));
            w.add(U_EMRSETTEXTALIGN_set(align));
            w.font(-20);
            w.text(100, 40, "Привет");
        });
        const QImage image = renderEmf(bytes, nullptr);
        QVERIFY(!image.isNull());
        // Glyph shapes depend on the font at hand, so the test asks for a modest amount of ink in
        // the right place and not for exact pixels.
        QVERIFY(countNear(image, inked, Qt::blue) > 30);
        QCOMPARE(countNear(image, clear, Qt::blue), 0);
    }

    void wmfShapes_data()
    {
        QTest::addColumn<WmfBuild>("build");
        QTest::addColumn<QList<Probe>>("probes");
        const QColor red(Qt::red), white(Qt::white), blue(Qt::blue);

        QTest::newRow("rectangle") << WmfBuild([](WmfWriter &w) {
            w.brush(Red);
            // This row selects no pen, so the probes allow for an outline: 5 pixels inside the
            // corners and 4 outside the sides.
            w.add(U_WMRRECTANGLE_set(U_RECT16{20, 10, 80, 60}));
        }) << QList<Probe>{{{25, 15}, red},   {{75, 55}, red},  {{16, 35}, white},
                           {{84, 35}, white}, {{50, 6}, white}, {{50, 64}, white}};

        QTest::newRow("polygon") << WmfBuild([](WmfWriter &w) {
            w.brush(Blue);
            // The same triangle as in the 16-bit EMF polygon, so the same points are inside and
            // outside.
            const U_POINT16 points[] = {{100, 10}, {150, 90}, {50, 90}};
            w.add(U_WMRPOLYGON_set(3, points));
        })
                                 << QList<Probe>{{{100, 60}, blue},
                                                 {{100, 85}, blue},
                                                 {{60, 30}, white},
                                                 {{140, 30}, white},
                                                 {{100, 95}, white}};

        QTest::newRow("ellipse") << WmfBuild([](WmfWriter &w) {
            w.brush(Red);
            w.add(U_WMRELLIPSE_set(U_RECT16{50, 0, 150, 100}));
        })
                                 << QList<Probe>{{{100, 50}, red},
                                                 {{57, 50}, red},
                                                 {{55, 5}, white},
                                                 {{145, 95}, white},
                                                 {{45, 50}, white}};

        QTest::newRow("stretched bitmap") << WmfBuild([](WmfWriter &w) {
            const U_BITMAPINFOHEADER header =
                bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 16, 2835, 2835, 0, 0);
            PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
            QByteArray px = quadrantPixels();
            // This record takes no bounds: the arguments are target corner, target size, source
            // corner and source size. The result must match the EMF row, with squares of 20 pixels
            // meeting at (120, 40).
            w.add(U_WMRSTRETCHDIB_set(U_POINT16{100, 20}, U_POINT16{40, 40}, U_POINT16{0, 0},
                                      U_POINT16{2, 2}, U_DIB_RGB_COLORS, U_SRCCOPY, info, px.size(),
                                      px.data()));
            free(info);
        }) << QList<Probe>{{{105, 25}, red},  {{134, 25}, QColor(0, 255, 0)},
                           {{105, 54}, blue}, {{134, 54}, QColor(255, 255, 0)},
                           {{95, 40}, white}, {{145, 40}, white}};

        QTest::newRow("window extent scales the picture") << WmfBuild([](WmfWriter &w) {
            w.brush(Red);
            w.add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
            w.add(U_WMRSETWINDOWORG_set(U_POINT16{0, 0}));
            // No viewport is set here, unlike in the EMF row: the window of 20 x 10 spreads over
            // the whole 200 x 100 picture, a scale of 10 each way.
            w.add(U_WMRSETWINDOWEXT_set(U_POINT16{20, 10}));
            // Window (2, 2)-(6, 6) of 20 x 10 is pixels (20, 20)-(60, 60).
            w.add(U_WMRRECTANGLE_set(U_RECT16{2, 2, 6, 6}));
        })
                                                          << QList<Probe>{{{25, 25}, red},
                                                                          {{55, 55}, red},
                                                                          {{15, 40}, white},
                                                                          {{65, 40}, white},
                                                                          {{40, 65}, white}};
    }
    void wmfShapes()
    {
        QFETCH(WmfBuild, build);
        QFETCH(QList<Probe>, probes);
        QString error;
        // The picture is written and rendered in one step, with the default size that the next
        // check expects.
        const QImage image = renderWmf(wmf(build), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), QSize(200, 100));
        checkProbes(image, probes);
    }

    void wmfText_data()
    {
        // Both text records must give the same ink in the same place, so a flag is all that
        // differs between the rows.
        QTest::addColumn<bool>("extended");
        QTest::newRow("TextOut") << false;
        QTest::newRow("ExtTextOut") << true;
    }
    void wmfText()
    {
        QFETCH(bool, extended);
        // "Привет" in code page 1251.
        static char text[] = "\xCF\xF0\xE8\xE2\xE5\xF2";
        // `text` has static storage, so the lambda can use it without capturing it.
        const QByteArray bytes = wmf([extended](WmfWriter &w) {
            w.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
            w.add(U_WMRSETTEXTCOLOR_set(Blue));
            w.font(-20);
            // The extended record is given its length, 6, one byte per letter in this code page,
            // and a null pointer for the spacing. With options 0 the rectangle does not matter.
            // The plain record gets just the zero-ended string.
            if (extended)
                w.add(U_WMREXTTEXTOUT_set(U_POINT16{100, 40}, 6, 0, text, nullptr,
                                          U_RECT16{0, 0, 0, 0}));
            else
                w.add(U_WMRTEXTOUT_set(U_POINT16{100, 40}, text));
        });
        const QImage image = renderWmf(bytes, nullptr);
        QVERIFY(!image.isNull());
        QVERIFY(countNear(image, QRect(100, 40, 90, 25), Qt::blue) > 30);
        // No ink may lie to the left of the starting point; the next check demands the same above
        // it. Together they show that the text starts at (100, 40) and hangs below it.
        QCOMPARE(countNear(image, QRect(0, 0, 98, 100), Qt::blue), 0);
        QCOMPARE(countNear(image, QRect(0, 0, 200, 38), Qt::blue), 0);
    }

    void wmfTextClippedToItsRectangle()
    {
        static char text[] = "\xCF\xF0\xE8\xE2\xE5\xF2";
        // Not const, because the clip rectangle is patched into the finished bytes below.
        QByteArray bytes = wmf([](WmfWriter &w) {
            w.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
            w.add(U_WMRSETTEXTCOLOR_set(Blue));
            w.font(-20);
            w.add(U_WMREXTTEXTOUT_set(U_POINT16{100, 40}, 6, U_ETO_CLIPPED, text, nullptr,
                                      U_RECT16{0, 0, 0, 0}));
        });
        // Windows writes the rectangle left, top, right, bottom; libuemf's
        // writer puts it the other way round.
        const qsizetype at = bytes.indexOf(QByteArray("\x32\x0A", 2), 40) - 4;
        // The function code sits 4 bytes into a record, after its size, so stepping back 4 gives
        // the record's start. A failed search returns -1, which makes `at` -5 and is caught here
        // before anything is written.
        QVERIFY(at > 0);
        // The right edge at 130 cuts through the word, which starts at x = 100 and is wider than
        // 30 pixels.
        const qint16 box[] = {100, 40, 130, 70};
        // The rectangle follows 14 bytes of record: size 4, function 2, y 2, x 2, length 2,
        // options 2. Its four 16-bit sides therefore go to offsets 14, 16, 18 and 20.
        for (int i = 0; i < 4; ++i)
            qToLittleEndian<qint16>(box[i], bytes.data() + at + 14 + 2 * i);
        const QImage image = renderWmf(bytes, nullptr);
        QVERIFY(!image.isNull());
        // The first 30 pixels keep their letters, so the clip has not removed the whole text. The
        // threshold is lower than for the full word because less of it is left.
        QVERIFY(countNear(image, QRect(100, 40, 30, 25), Qt::blue) > 20);
        QCOMPARE(countNear(image, QRect(132, 0, 68, 100), Qt::blue), 0);
    }

    void eightBitTextByCharset_data()
    {
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("Russian") << 204 << QStringLiteral("Привет");
        // Charset 1 names no code page of its own; the reader is expected to take it as it takes
        // 204.
        QTest::newRow("default set reads as 1251") << 1 << QStringLiteral("Привет");
        // The same six bytes as in the other rows, read as Greek letters, so the charset alone
        // makes the difference.
        QTest::newRow("Greek") << 161 << QStringLiteral("Οπθβες");
        // clang-format on
    }
    void eightBitTextByCharset()
    {
        QFETCH(int, charset);
        QFETCH(QString, text);
        // Calls the decoder directly, with no picture or font involved.
        QCOMPARE(metafile::decodeAnsiText("\xCF\xF0\xE8\xE2\xE5\xF2", charset), text);
    }

    void inconsistentRecordIsSkipped_data()
    {
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<QByteArray>("bytes");
        // Each file: a red rectangle, then a record whose count claims far
        // more than the record holds.
        static char text[] = "abc";
        // Captured by reference below, which holds because wmf() runs the lambda before it
        // returns.
        const U_POINT16 points16[] = {{10, 50}, {190, 50}};
        QByteArray polyline = emf([](EmfWriter &w) {
            w.brush(Red);
            w.add(U_EMRRECTANGLE_set(U_RECTL{20, 10, 80, 40}));
            const U_POINTL points[] = {{10, 50}, {190, 50}};
            w.add(U_EMRPOLYLINE_set(U_RECTL{10, 50, 190, 50}, 2, points));
        });
        // The search starts at 88, past the basic EMF header, and takes the first match for the
        // polyline's record type as the start of the record. A record added earlier must not
        // contain these four bytes. The count follows type 4, size 4 and bounds 16, so it is at
        // offset 24. The pattern is built with a length because it contains zeros.
        qToLittleEndian<quint32>(
            0x7FFFFFFF, polyline.data() + polyline.indexOf(QByteArray("\x04\0\0\0", 4), 88) + 24);
        QByteArray textOut = wmf([](WmfWriter &w) {
            w.brush(Red);
            w.add(U_WMRRECTANGLE_set(U_RECT16{20, 10, 80, 40}));
            w.add(U_WMRTEXTOUT_set(U_POINT16{10, 50}, text));
        });
        // Here the match is the function code, not the record's start, and the length follows it
        // directly, hence + 2. It now claims 32767 bytes where the text has 3. The search begins
        // after the 40 bytes of headers.
        qToLittleEndian<qint16>(0x7FFF, textOut.data() + textOut.indexOf("\x21\x05", 40) + 2);
        QByteArray polygon = wmf([&points16](WmfWriter &w) {
            w.brush(Red);
            w.add(U_WMRRECTANGLE_set(U_RECT16{20, 10, 80, 40}));
            w.add(U_WMRPOLYGON_set(2, points16));
        });
        // The same for the polygon's point count: all bits set is 65535, or -1 to a reader that
        // takes it as signed, where the record has 2 points.
        qToLittleEndian<quint16>(0xFFFF, polygon.data() + polygon.indexOf("\x24\x03", 40) + 2);
        QTest::newRow("EMF polyline") << true << polyline;
        QTest::newRow("WMF TextOut") << false << textOut;
        QTest::newRow("WMF polygon") << false << polygon;
    }
    void inconsistentRecordIsSkipped()
    {
        QFETCH(bool, enhanced);
        QFETCH(QByteArray, bytes);
        QString error;
        const QImage image = enhanced ? renderEmf(bytes, &error) : renderWmf(bytes, &error);
        // One bad record must not cost the whole picture, so an image is still expected.
        QVERIFY2(!image.isNull(), qPrintable(error));
        // Inside the rectangle drawn before the bad record, so what came earlier is kept.
        QCOMPARE(image.pixelColor(50, 25), QColor(Qt::red));
        // On the line y = 50 that the damaged polyline and polygon follow, so a partly drawn
        // record would show here.
        QCOMPARE(image.pixelColor(100, 50), QColor(Qt::white));
    }

    void badData_data()
    {
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        // 30 characters repeated 8 times are 240 bytes, longer than either format's header, so the
        // content must be what is refused and not the length.
        const QByteArray garbage = QByteArray("hello, this is not a picture. ").repeated(8);
        const QByteArray goodEmf = emf([](EmfWriter &w) {
            w.add(U_EMRRECTANGLE_set(U_RECTL{20, 10, 80, 60}));
        });
        const QByteArray goodWmf = wmf([](WmfWriter &w) {
            w.add(U_WMRRECTANGLE_set(U_RECT16{20, 10, 80, 60}));
        });
        // The first record after the header, its size made to run past the end.
        const auto oversized = [](QByteArray b, qsizetype at, quint32 size) {
            // `b` is a copy, so the good file stays intact for the other rows.
            qToLittleEndian<quint32>(size, b.data() + at);
            return b;
        };
        // An EMF header is itself a record with its size at offset 4, so that value is also where
        // the next record starts. Reading it avoids assuming one header length.
        const qsizetype emfHeader = qFromLittleEndian<quint32>(goodEmf.constData() + 4);
        // The 22 bytes of the placeable header and the 18 of the standard one.
        const qsizetype wmfHeader = 22 + 18;
        // clang-format off
        QTest::newRow("EMF empty") << true << QByteArray() << "пуст";
        QTest::newRow("EMF garbage") << true << garbage << "не заголовок";
        // 60 bytes are fewer than the 88 of the smallest EMF header.
        QTest::newRow("EMF cut header") << true << goodEmf.left(60) << "заголовок обрезан";
        // An EMF record begins with its type, so the size is 4 bytes in, and it counts bytes.
        QTest::newRow("EMF record past the end") << true << oversized(goodEmf, emfHeader + 4, 4096) << "выходит за конец файла";
        // Removes the end of the last record, whose stated size then reaches past the data.
        QTest::newRow("EMF cut short") << true << goodEmf.chopped(4) << "выходит за конец файла";
        QTest::newRow("WMF empty") << false << QByteArray() << "пуст";
        QTest::newRow("WMF garbage") << false << garbage << "признаков метафайла";
        // 30 bytes hold the placeable header and only 8 of the 18 bytes after it.
        QTest::newRow("WMF cut header") << false << goodWmf.left(30) << "заголовок обрезан";
        // A WMF record begins with its size, so no offset is added. It counts 16-bit words: 4096
        // stands for 8192 bytes.
        QTest::newRow("WMF record past the end") << false << oversized(goodWmf, wmfHeader, 4096) << "выходит за конец файла";
        QTest::newRow("WMF cut short") << false << goodWmf.chopped(2) << "выходит за конец файла";
        // clang-format on
    }
    void badData()
    {
        QFETCH(bool, enhanced);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        QString error;
        const QImage image = enhanced ? renderEmf(bytes, &error) : renderWmf(bytes, &error);
        // Unlike an inconsistent count within a record, these faults must give no image at all.
        QVERIFY(image.isNull());
        // Each row holds only a fragment of the message, so its wording may grow, but a change to
        // the fragment itself must be made in the table as well.
        QVERIFY2(error.contains(fault), qPrintable(error));
        // The message must also name the format, which tells apart faults that both readers report
        // in the same words.
        QVERIFY2(error.contains(enhanced ? QStringLiteral("(EMF)") : QStringLiteral("(WMF)")),
                 qPrintable(error));
    }
};

// The .moc include has to follow the class, since its Q_OBJECT is in a .cpp file.
ORTAVIX_TEST(MetafilePictureTest)
#include "metafile_picture_test.moc"
