/*
 * Draws the command icons as vector glyphs and serves them as icons that render on demand.
 * commandIcon() wraps a CommandIconEngine, whose scaledPixmap() looks in its own cache and calls
 * commandPixmap() for a picture it does not have yet. commandPixmap() scales a painter to the
 * 16-unit grid, and drawGlyph() passes it to the function for that icon. Those functions build
 * paths with the small helpers and paint from back to front, so the order of their calls decides
 * what covers what. The fine flag selects added detail or other line widths when there are enough
 * device pixels.
 */
#include "widgets/command_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <tuple>

// Every glyph is drawn on a 16 × 16 grid. One unit is one pixel at menu size,
// so one-unit lines sit on half-unit coordinates to land on whole pixels; at
// 32 px (a toolbar button) the same coordinates land on whole pixels again.

namespace {

// A flat palette: each colour has a darker edge of the same hue.
struct Shade {
    QRgb fill;
    QRgb edge;
};
// Colours are 0xAARRGGBB; the leading FF makes them opaque, and without it the shape would be
// fully transparent.
constexpr QRgb InkColor = 0xFF37474F;
constexpr QRgb White = 0xFFFFFFFF;
constexpr Shade Paper{0xFFFFFFFF, InkColor};
constexpr Shade Metal{0xFFCFD8DC, InkColor};
constexpr Shade Blue{0xFF1E88E5, 0xFF1565C0};
constexpr Shade Green{0xFF43A047, 0xFF2E7D32};
constexpr Shade Red{0xFFE53935, 0xFFB71C1C};
constexpr Shade Amber{0xFFFFC107, 0xFFE65100};
constexpr Shade Orange{0xFFFB8C00, 0xFFE65100};
constexpr Shade Teal{0xFF80CBC4, 0xFF00695C};
constexpr Shade Purple{0xFFF3E5F5, 0xFF7B1FA2};
constexpr Shade OffGrey{0xFFB0BEC5, 0xFF78909C};
constexpr QRgb ScreenColor = 0xFF263238;
constexpr QRgb TraceGreen = 0xFF69F0AE;
constexpr QRgb SkyColor = 0xFFBBDEFB;

QPen linePen(QRgb color, qreal width = 1.0)
{
    return QPen(QColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The edge is centred on the path, so half its width falls outside. A square from 3.5 to 12.5 with
// a one-unit edge therefore covers 3 to 13, on whole pixels.
void fillEdged(QPainter &p, const QPainterPath &path, Shade shade, qreal width = 1.0)
{
    p.setPen(linePen(shade.edge, width));
    p.setBrush(QColor(shade.fill));
    p.drawPath(path);
}

// With no edge to add width, shapes filled this way are sharp when their sides lie on whole units,
// not on half units.
void fillOnly(QPainter &p, const QPainterPath &path, QRgb color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(color));
    p.drawPath(path);
}

// The brush has to be cleared, because drawPath would otherwise fill the shape with whatever brush
// the previous call left.
void stroke(QPainter &p, const QPainterPath &path, QRgb color, qreal width = 1.0)
{
    p.setPen(linePen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

QPainterPath rounded(qreal x, qreal y, qreal w, qreal h, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// An open polyline is stroked without the side from its last point back to the first; closing it
// draws that side and joins the corner.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    if (closed)
        path.closeSubpath();
    return path;
}

// A solid arrow from tail to tip.
QPainterPath arrow(QPointF tail, QPointF tip, qreal shaft, qreal headLength, qreal headWidth)
{
    const QLineF line(tail, tip);
    // The head takes its length from the end of the line. From (0.5, 8) to (12, 8) with a head of
    // 4.5, the line is 11.5 long and the shaft ends at 7. The arrow must be longer than its head,
    // or the neck falls behind the tail.
    const qreal neck = line.length() - headLength;
    QPainterPath path = polyline({{0, -shaft / 2},
                                  {neck, -shaft / 2},
                                  {neck, -headWidth / 2},
                                  {line.length(), 0},
                                  {neck, headWidth / 2},
                                  {neck, shaft / 2},
                                  {0, shaft / 2}},
                                 true);
    QTransform turn;
    // The arrow is built along the x axis from the origin. The translation is set first but acts
    // on the points last, so the arrow turns about its tail and is then moved into place.
    turn.translate(tail.x(), tail.y());
    // QLineF measures angles anticlockwise, while rotate() turns clockwise on a screen whose y
    // grows downwards, hence the minus. An arrow pointing straight up has angle 90 and is turned
    // by -90.
    turn.rotate(-line.angle());
    return turn.map(path);
}

QPainterPath sine(qreal left, qreal width, qreal middle, qreal amplitude, qreal periods)
{
    QPainterPath path;
    const int steps = 32;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // Subtracting makes the first half-wave rise, since y grows downwards. With middle 8,
        // amplitude 3 and one period, step 8 of 32 is a quarter wave and gives y = 5, the crest.
        const QPointF point(left + t * width, middle - amplitude * qSin(t * periods * 2 * M_PI));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

// A white window with a blue title bar; the caller draws its contents.
void window(QPainter &p, QRectF frame, qreal titleHeight)
{
    const QPainterPath outline = rounded(frame.x(), frame.y(), frame.width(), frame.height(), 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(White));
    p.drawPath(outline);
    // The title bar is the same outline painted again under a clip, which gives it the window's
    // rounded top corners. restore() must come before the outline is stroked, or only its top part
    // would appear.
    p.save();
    p.setClipRect(QRectF(frame.x(), frame.y(), frame.width(), titleHeight));
    p.setBrush(QColor(Blue.fill));
    p.drawPath(outline);
    p.restore();
    stroke(p, outline, InkColor);
}

// Digits for the indicator in the square style of a segment display, as
// strokes in a 4 × 6 box: straight strokes stay sharp at menu size.
QPainterPath digit(int value)
{
    // A value outside 1..5 leaves the path empty, so nothing would be drawn for it.
    QPainterPath path;
    switch (value) {
    case 1: path = polyline({{1, 1}, {2, 0}, {2, 6}}); break;
    case 2: path = polyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 6}, {4, 6}}); break;
    case 3:
        path = polyline({{0, 0}, {4, 0}, {4, 6}, {0, 6}});
        // Added as a separate subpath, so no line joins the end of the first stroke to the start
        // of this one.
        path.addPath(polyline({{1, 3}, {4, 3}}));
        break;
    case 4:
        path = polyline({{0, 0}, {0, 3}, {4, 3}});
        path.addPath(polyline({{4, 0}, {4, 6}}));
        break;
    case 5: path = polyline({{4, 0}, {0, 0}, {0, 3}, {4, 3}, {4, 6}, {0, 6}}); break;
    default: break;
    }
    return path;
}

void drawStart(QPainter &p, bool)
{
    fillEdged(p, polyline({{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}}, true), Green);
}

void drawStop(QPainter &p, bool)
{
    fillEdged(p, rounded(3.5, 3.5, 9, 9, 1.5), Red);
}

void drawPortSetup(QPainter &p, bool fine)
{
    if (fine) {
        // The metal flange with its two screws.
        fillEdged(p, rounded(0.5, 4, 15, 8, 1), Metal, 0.75);
        fillEdged(p, circle({1.9, 8}, 0.8), Paper, 0.5);
        fillEdged(p, circle({14.1, 8}, 0.8), Paper, 0.5);
        fillEdged(p, polyline({{3, 5}, {13, 5}, {12, 11}, {4, 11}}, true), Teal, 0.75);
        // Five pins from 4.8 to 11.2, then four from 5.6 to 10.4. The second row starts half a
        // step of 1.6 further in, so its pins sit between those above.
        for (int i = 0; i < 5; ++i)
            fillOnly(p, circle({4.8 + i * 1.6, 6.9}, 0.55), Teal.edge);
        for (int i = 0; i < 4; ++i)
            fillOnly(p, circle({5.6 + i * 1.6, 9.1}, 0.55), Teal.edge);
        return;
    }
    // Whole-pixel pins, five over four as on the real plug.
    fillEdged(p, polyline({{1.5, 3.5}, {14.5, 3.5}, {12.5, 11.5}, {3.5, 11.5}}, true), Teal);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Teal.edge));
    // The upper pins start at 3, 5, 7, 9 and 11, the lower ones at 4, 6, 8 and 10. These are whole
    // units, so each pin fills exactly one pixel at menu size.
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(3 + 2 * i, 6, 1, 1));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(4 + 2 * i, 8, 1, 1));
}

void drawInputs(QPainter &p, bool fine)
{
    // Painted before the arrow, whose tip at 12 reaches into this box, which starts at 7.5.
    fillEdged(p, rounded(7.5, 2.5, 7, 11, 1), Metal);
    if (fine) {
        for (qreal y : {4.5, 11.5})
            stroke(p, polyline({{11, y}, {13, y}}), OffGrey.edge, 0.75);
    }
    fillOnly(p, arrow({0.5, 8}, {12, 8}, 2, 4.5, 7), Blue.fill);
}

void drawOutputs(QPainter &p, bool)
{
    // The corner radius of 2.5 is half the height of 5, which makes the ends full half circles.
    // The upper switch has its knob on the right and the lower one on the left.
    fillEdged(p, rounded(1.5, 2.5, 13, 5, 2.5), Green);
    fillOnly(p, circle({12, 5}, 1.6), White);
    fillEdged(p, rounded(1.5, 8.5, 13, 5, 2.5), OffGrey);
    fillOnly(p, circle({4, 11}, 1.6), White);
}

void drawColours(QPainter &p, bool)
{
    const Shade spots[] = {Red, Green, Blue};
    const QPointF centres[] = {{8, 5.3}, {5.2, 10.2}, {10.8, 10.2}};
    // Slightly transparent, so the circle underneath shows through where two overlap.
    p.setOpacity(0.85);
    for (int i = 0; i < 3; ++i)
        fillEdged(p, circle(centres[i], 4.3), spots[i]);
    p.setOpacity(1);
}

void drawEmulation(QPainter &p, bool fine)
{
    fillEdged(p, circle({8, 8}, 7.5), Purple);
    stroke(p, sine(3.5, 9, 8, 3, 1), Purple.edge, fine ? 1.25 : 1.5);
}

void drawViewFile(QPainter &p, bool fine)
{
    const QPainterPath page =
        polyline({{2.5, 0.5}, {10, 0.5}, {13.5, 4}, {13.5, 15.5}, {2.5, 15.5}}, true);
    fillEdged(p, page, Paper);
    stroke(p, polyline({{10, 0.5}, {10, 4}, {13.5, 4}}), InkColor, fine ? 0.75 : 1);
    // A landscape: sky, sun and a hill.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(SkyColor));
    p.drawRect(QRectF(4, 6, 8, 8));
    fillOnly(p, circle({6, 8}, 1.1), Amber.fill);
    fillOnly(
        p,
        polyline({{4, 14}, {4, 12.5}, {7, 9.5}, {9, 11.5}, {10, 10.5}, {12, 12.5}, {12, 14}}, true),
        Green.fill);
}

void drawSaveChart(QPainter &p, bool fine)
{
    fillEdged(p, polyline({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}, true),
              Blue);
    // Shutter and label.
    fillOnly(p, rounded(4, 1.5, 7, 4.5, 0.5), Metal.fill);
    if (fine)
        fillOnly(p, rounded(8.5, 2.3, 1.4, 2.9, 0.3), Blue.edge);
    // Ends at 8.5 + 6 = 14.5, the disk's own lower edge, so the two outlines fall on the same
    // line.
    fillEdged(p, rounded(3.5, 8.5, 9, 6, 0.5), Paper, fine ? 0.75 : 1);
    stroke(p, polyline({{4.8, 13}, {6.5, 10.5}, {8.5, 12.2}, {11.2, 9.8}}), Red.fill, 1);
}

void drawPrint(QPainter &p, bool fine)
{
    fillEdged(p, rounded(3.5, 1.5, 9, 5, 0.5), Paper);
    // Painted over the back sheet, hiding its lower edge at 6.5. The front sheet comes afterwards
    // and starts at 10.5, inside the body, so it seems to come out of it.
    fillEdged(p, rounded(0.5, 5.5, 15, 7, 1.5), Metal);
    fillOnly(p, circle({13, 7.6}, 0.9), Green.fill);
    fillEdged(p,
              QPainterPath(polyline({{3.5, 10.5}, {12.5, 10.5}, {12.5, 15.5}, {3.5, 15.5}}, true)),
              Paper);
    if (fine) {
        for (qreal y : {12.0, 13.8})
            stroke(p, polyline({{5, y}, {11, y}}), Blue.fill, 0.75);
    } else {
        stroke(p, polyline({{5.5, 13}, {10.5, 13}}), Blue.fill, 1);
    }
}

void drawOffsets(QPainter &p, bool fine)
{
    // A trace moved up or down.
    stroke(p, polyline({{1, 8}, {15, 8}}), OffGrey.edge, 1);
    if (fine)
        stroke(p, polyline({{1, 11.5}, {15, 11.5}}), OffGrey.fill, 0.75);
    // Both arrows start on the middle line at y = 8 and cover it there, one pointing up and the
    // other down.
    fillOnly(p, arrow({8, 8}, {8, 0.5}, 2, 4, 7), Green.fill);
    fillOnly(p, arrow({8, 8}, {8, 15.5}, 2, 4, 7), Orange.fill);
}

void drawReadings(QPainter &p, bool fine)
{
    const QPointF centre(8, 8);
    fillEdged(p, circle(centre, 7.5), Paper);
    // The scale runs from lower left over the top to lower right.
    const QRectF band(centre.x() - 5.5, centre.y() - 5.5, 11, 11);
    // Angles are in degrees anticlockwise from three o'clock, and a negative span runs clockwise.
    // Each zone starts where the last one ended: 225 - 120 = 105, 105 - 60 = 45, and 45 - 90 =
    // -45. When one zone changes, its neighbours must follow or a gap appears.
    const struct {
        qreal from, span;
        QRgb color;
    } zones[] = {{225, -120, Green.fill}, {105, -60, Amber.fill}, {45, -90, Red.fill}};
    for (const auto &zone : zones) {
        QPainterPath arc;
        arc.arcMoveTo(band, zone.from);
        arc.arcTo(band, zone.from, zone.span);
        // Flat caps end each arc exactly at its angle; round ones would run over into the next
        // zone.
        p.setPen(QPen(QColor(zone.color), fine ? 1.5 : 1.6, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
    }
    // Needle towards the upper right.
    const qreal angle = qDegreesToRadians(60.0);
    // The sine is subtracted because y grows downwards. At 60 degrees the tip is at about (10.5,
    // 3.7), pointing into the amber zone between 105 and 45.
    const QPointF tip(centre.x() + 5 * qCos(angle), centre.y() - 5 * qSin(angle));
    stroke(p, polyline({centre, tip}), InkColor, fine ? 1.25 : 1.2);
    fillOnly(p, circle(centre, 1.4), InkColor);
}

void drawAlarm(QPainter &p, bool fine)
{
    if (fine) {
        for (qreal side : {-1.0, 1.0}) {
            QPainterPath wave;
            const QRectF ring(8 - 7.2, 6.5 - 5, 14.4, 10);
            // The two waves mirror each other: the left one runs from 150 to 185 degrees, the
            // right one from 30 to -5.
            const qreal start = side < 0 ? 150 : 30;
            wave.arcMoveTo(ring, start);
            wave.arcTo(ring, start, side < 0 ? 35 : -35);
            stroke(p, wave, Red.fill, 0.9);
        }
    }
    // The clapper goes in before the bell, so only the part below the bell's lower edge at 12.5
    // remains visible.
    fillEdged(p, circle({8, 12.8}, 1.6), Amber);
    QPainterPath bell;
    bell.moveTo(2, 12.5);
    bell.lineTo(3.5, 10.5);
    bell.lineTo(3.5, 7);
    // The dome is the upper half of a circle around (8, 7) with radius 4.5. It starts at (3.5, 7),
    // where the last line ended, and finishes at (12.5, 7), so the sides join without a step.
    bell.arcTo(QRectF(3.5, 2.5, 9, 9), 180, -180);
    bell.lineTo(12.5, 10.5);
    bell.lineTo(14, 12.5);
    bell.closeSubpath();
    fillEdged(p, bell, Amber);
    fillEdged(p, circle({8, 2}, 1), Amber, 0.8);
}

// Shared by the tray and restore glyphs, so a change here alters both. The light patch from 10 to
// 13.5 lies below their arrows at x = 12.
void drawTaskbar(QPainter &p)
{
    fillOnly(p, rounded(1, 12, 14, 3.5, 1), InkColor);
    fillOnly(p, rounded(10, 13, 3.5, 1.5, 0.4), OffGrey.fill);
}

void drawToTray(QPainter &p, bool)
{
    drawTaskbar(p);
    window(p, QRectF(0.5, 1.5, 7, 7), 2.5);
    fillOnly(p, arrow({12, 1}, {12, 11}, 2, 4, 6), Blue.fill);
}

void drawRestore(QPainter &p, bool)
{
    drawTaskbar(p);
    window(p, QRectF(0.5, 1.5, 7, 7), 2.5);
    // The same arrow as in drawToTray() with its ends swapped, so that it points up.
    fillOnly(p, arrow({12, 11}, {12, 1}, 2, 4, 6), Green.fill);
}

void drawHistory(QPainter &p, bool fine)
{
    // A page of the log with a trace across it, and a clock over its corner.
    const QPainterPath page = polyline({{1.5, 0.5}, {11.5, 0.5}, {11.5, 15.5}, {1.5, 15.5}}, true);
    fillEdged(p, page, Paper);
    stroke(p, polyline({{3, 11}, {5, 7}, {7, 9}, {9, 4}, {10.5, 6}}), Blue.fill, fine ? 1 : 1.2);
    // Painted after the page and the trace, so the clock covers the page's lower right corner.
    fillEdged(p, circle({11, 11}, 4.5), Amber, fine ? 0.75 : 1);
    stroke(p, polyline({{11, 8.5}, {11, 11}, {13, 12}}), InkColor, fine ? 0.75 : 1);
}

void drawHelp(QPainter &p, bool fine)
{
    fillEdged(p, circle({8, 8}, 7.5), Blue);
    // The hook's outer edges fall on whole pixels at menu size.
    QPainterPath hook;
    const QRectF bend(6, 4, 4, 4);
    hook.arcMoveTo(bend, 180);
    // From the left end of the bend at (6, 6), the arc runs clockwise over the top through 240
    // degrees and stops at about (9, 7.7). The lines after it lead back to the middle and down.
    hook.arcTo(bend, 180, -240);
    hook.lineTo(8, 8.8);
    hook.lineTo(8, 9.5);
    p.setPen(QPen(QColor(White), fine ? 1.7 : 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    fillOnly(p, circle({8, 12}, 1.1), White);
}

void drawAbout(QPainter &p, bool)
{
    fillEdged(p, circle({8, 8}, 7.5), Green);
    fillOnly(p, circle({8, 4.8}, 1.1), White);
    fillOnly(p,
             polyline({{6, 7},
                       {9, 7},
                       {9, 11},
                       {10, 11},
                       {10, 12},
                       {6, 12},
                       {6, 11},
                       {7, 11},
                       {7, 8},
                       {6, 8}},
                      true),
             White);
}

void drawExit(QPainter &p, bool fine)
{
    // The door frame open on the right.
    stroke(
        p,
        polyline({{10.5, 4.5}, {10.5, 1.5}, {2.5, 1.5}, {2.5, 14.5}, {10.5, 14.5}, {10.5, 11.5}}),
        InkColor, fine ? 1.25 : 1);
    fillOnly(p, arrow({5, 8}, {15.5, 8}, 2, 4.5, 7), Red.fill);
}

void drawIndicator(QPainter &p, bool fine, int channel)
{
    window(p, QRectF(0.5, 1.5, 15, 13), 2.5);
    fillOnly(p, rounded(2, 5, 12, 9, 0.5), ScreenColor);
    // Channels 1..5 show their digit; any other number falls through to the two dashes.
    if (channel >= 1 && channel <= 5) {
        QTransform place;
        // Moves the 4 by 6 digit box to 5.5..9.5 across and 6.5..12.5 down. The half units keep
        // its one-unit strokes on whole pixels at menu size.
        place.translate(5.5, 6.5);
        stroke(p, place.map(digit(channel)), TraceGreen, fine ? 1.3 : 1);
        return;
    }
    for (qreal x : {4.0, 9.0})
        stroke(p, polyline({{x, 9.5}, {x + 3, 9.5}}), TraceGreen, 1.15);
}

void drawMainWindow(QPainter &p, bool fine)
{
    window(p, QRectF(0.5, 1.5, 15, 13), 3);
    if (fine) {
        for (qreal y : {7.5, 10.5})
            stroke(p, polyline({{1.5, y}, {14.5, y}}), Metal.fill, 0.5);
    }
    stroke(p, polyline({{2.5, 12}, {5, 8}, {7.5, 10.5}, {10.5, 6}, {13.5, 9}}), Red.fill, 1.2);
}

void drawGlyph(QPainter &p, CommandIcon icon, bool fine, int channel)
{
    // There is no default case, so a compiler that checks enum switches can point out an icon
    // without a case here.
    switch (icon) {
    case CommandIcon::Start: return drawStart(p, fine);
    case CommandIcon::Stop: return drawStop(p, fine);
    case CommandIcon::PortSetup: return drawPortSetup(p, fine);
    case CommandIcon::Inputs: return drawInputs(p, fine);
    case CommandIcon::Outputs: return drawOutputs(p, fine);
    case CommandIcon::Colours: return drawColours(p, fine);
    case CommandIcon::Emulation: return drawEmulation(p, fine);
    case CommandIcon::ViewFile: return drawViewFile(p, fine);
    case CommandIcon::SaveChart: return drawSaveChart(p, fine);
    case CommandIcon::Print: return drawPrint(p, fine);
    case CommandIcon::Offsets: return drawOffsets(p, fine);
    case CommandIcon::Readings: return drawReadings(p, fine);
    case CommandIcon::Alarm: return drawAlarm(p, fine);
    case CommandIcon::ToTray: return drawToTray(p, fine);
    case CommandIcon::Help: return drawHelp(p, fine);
    case CommandIcon::About: return drawAbout(p, fine);
    case CommandIcon::Exit: return drawExit(p, fine);
    case CommandIcon::Indicator: return drawIndicator(p, fine, channel);
    case CommandIcon::MainWindow: return drawMainWindow(p, fine);
    case CommandIcon::Restore: return drawRestore(p, fine);
    case CommandIcon::History: return drawHistory(p, fine);
    }
}

// Side of the glyph inside a picture of the given size. Toolbar-sized pictures
// keep a margin, in whole multiples of the 16-unit grid so lines stay sharp.
int glyphSide(int size)
{
    // Smaller pictures use the whole area, since a margin would leave the glyph too little room.
    if (size < 40)
        return size;
    // For 41 this gives 41 * 0.78 / 16 = 2.0, so 32; for 48 it is 2.34, which rounds to 2 and also
    // gives 32; for 64 it is 3.12, so 48.
    return qMax(16, qRound(size * 0.78 / 16) * 16);
}

} // namespace

QPixmap commandPixmap(CommandIcon icon, int size, int channel, qreal devicePixelRatio)
{
    // The pixmap is made in device pixels, and setting its ratio lets the painter go on working in
    // logical ones. Size 16 at ratio 2 gives 32 by 32 pixels, still addressed as 16 by 16.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it has to be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    const int side = glyphSide(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Integer division keeps the margin whole: a size of 41 with a side of 32 gives 4, and the odd
    // pixel goes to the right and bottom.
    const int margin = (size - side) / 2;
    // The shift comes before the scaling, so the margin counts in logical pixels and not in grid
    // units.
    p.translate(margin, margin);
    p.scale(side / 16.0, side / 16.0);
    // Judged in device pixels, not logical ones: size 16 is drawn coarse at ratio 1, but at ratio
    // 1.5 it reaches 24 and is drawn fine.
    drawGlyph(p, icon, side * devicePixelRatio >= 24, channel);
    return pixmap;
}

namespace {

// Draws the glyph at the size asked for when it is first asked for, and keeps
// it: a toolbar shows one size, a menu none until it opens, so drawing every
// size of every command up front would only slow the start.
class CommandIconEngine final : public QIconEngine
{
public:
    CommandIconEngine(CommandIcon icon, int channel) : m_icon(icon), m_channel(channel) {}

    // The copy takes the pictures drawn so far along with it; the caller owns the new engine.
    QIconEngine *clone() const override { return new CommandIconEngine(*this); }
    QString key() const override { return QStringLiteral("OrtavixCommandIcon"); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Glyphs are square, so the shorter side decides: a request for 32 by 24 gives 24 by 24.
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // These are only the sizes announced; scaledPixmap() draws any other positive size as
        // well.
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(41, 41), QSize(48, 48)};
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // Looks the picture up by side, mode and scale, and draws it on the first request. The on/off
    // state is ignored, so both states look alike.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int side = std::min(size.width(), size.height());
        // An empty or negative size returns a null pixmap before the cache is touched, so no entry
        // is made for it.
        if (side <= 0)
            return {};
        // The scale is kept as a whole percentage, 1.25 as 125, so that tiny floating-point
        // differences do not cause a second drawing.
        const Key key{side, int(mode), qRound(scale * 100)};
        // Looking up a new key inserts a null pixmap, which marks the picture as not yet drawn. As
        // this is a reference, the assignments below fill the cache entry itself.
        QPixmap &kept = m_drawn[key];
        if (kept.isNull()) {
            kept = commandPixmap(m_icon, side, m_channel, scale);
            // Disabled and selected looks come from the style, as for any icon.
            if (mode == QIcon::Disabled || mode == QIcon::Selected) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                kept = QApplication::style()->generatedIconPixmap(mode, kept, &option);
            }
        }
        return kept;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter without a device counts as scale 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

private:
    struct Key {
        int side, mode, scalePercent;
        bool operator<(const Key &o) const
        {
            // Compares side, then mode, then scale. A field added to Key must be added here too,
            // or the map would treat pictures that differ only in it as the same.
            return std::tie(side, mode, scalePercent) < std::tie(o.side, o.mode, o.scalePercent);
        }
    };
    CommandIcon m_icon;
    int m_channel;
    std::map<Key, QPixmap> m_drawn;
};

} // namespace

QIcon commandIcon(CommandIcon icon, int channel)
{
    // The QIcon takes ownership of the engine, so it is not deleted here.
    return QIcon(new CommandIconEngine(icon, channel));
}
