/*
 * Builds the window for line widths and colours and writes each choice into the shared settings as
 * it is made. The constructor lays out the widgets, ties each control to its handler and then
 * shows the stored colours. A colour handler runs pickColour(), stores a confirmed colour as a
 * WinColor and repaints from the stored value: channel and background colours go to the views in
 * m_views, the grid colour only to this window's label. OK stores nothing more; it hides the
 * window and emits redrawWanted().
 */
#include "chart/colours_window.h"

#include "core/shared_settings.h"
#include "platform/error_report.h"
#include "platform/platform_services.h"

#include "core/colors.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"
#include "widgets/up_down.h"

#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {
// A palette on a small flat button.
QIcon paletteIcon()
{
    QPixmap pm(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared before drawing; what the ellipse
    // leaves uncovered stays transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dots[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(235, 225, 200));
    p.drawEllipse(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    const QPointF at[] = {{5, 6}, {9, 5}, {11.5, 8.5}, {5.5, 10}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(at[i], 1.8, 1.8);
    }
    return QIcon(pm);
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QPoint at, int px, bool bold)
{
    QLabel *l = fittedLabel(parent, text, at, dialogFont(px, bold));
    // The name is copied into a QString here, so the caller's buffer need only last for this call.
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

// m_views keeps a reference, not a copy: the vector must outlive the window, and views added after
// construction still get later colour changes.
ColoursWindow::ColoursWindow(SharedSettings &state, PlatformServices &platform,
                             const std::vector<ColourView *> &views)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_state(state), m_platform(platform),
      m_views(views)
{
    setUpDialog(this, QStringLiteral("Form5"), QStringLiteral("Настройка цвета"), QSize(218, 321),
                dialogFont(11, false));

    titleLabel = label(this, "Label6", QStringLiteral("Установка толщины линий"), {7, 0}, 13, true);
    titleSecondLineLabel =
        label(this, "Label7", QStringLiteral("и цвета графиков"), {35, 16}, 13, true);
    const QIcon icon = paletteIcon();
    ErrorReport &errors = *platform.errors;
    for (int k = 1; k <= ChannelCount; ++k) {
        // Rows are 32 pixels apart: channel 3 has dy = 64, so its label sits at y = 110 and its
        // up-down at y = 104. Channels count from 1, the widget arrays from 0, hence i = k - 1.
        const int dy = 32 * (k - 1);
        const std::size_t i = std::size_t(k - 1);
        channelLabels[i] = label(this, QByteArray("Label" + QByteArray::number(k)).constData(),
                                 QStringLiteral("Канал %1-й").arg(k), {18, 46 + dy}, 13, true);
        auto *updown = new UpDown(0, 10, this);
        updown->setObjectName(QStringLiteral("UpDown%1").arg(k));
        updown->setGeometry(104, 40 + dy, 16, 24);
        setSpokenName(updown, QStringLiteral("Толщина линии %1-го канала").arg(k));
        // k is captured by value, because the loop variable is gone by the time the signal
        // arrives.
        connect(updown, &UpDown::changed, this,
                guarded(errors, [this, k](int position) { setLineWidth(k, position); }));
        widthUpDowns[i] = updown;
        widthLabels[i] = label(this, QByteArray("Label" + QByteArray::number(10 + k)).constData(),
                               QStringLiteral("1"), {138, 48 + dy}, 11, true);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(k));
        button->setGeometry(165, 41 + dy, 23, 22);
        button->setAutoRaise(true);
        button->setIcon(icon);
        setSpokenName(button, QStringLiteral("Цвет %1-го канала").arg(k));
        button->setToolTip(button->accessibleName());
        connect(button, &QToolButton::clicked, this,
                guarded(errors, [this, k] { chooseChannelColour(k); }));
        channelColourButtons[i] = button;
    }
    gridColourLabel = label(this, "Label9", QStringLiteral("Цвет сетки"), {62, 205}, 11, false);
    backColourLabel = label(this, "Label8", QStringLiteral("Цвет фона"), {64, 237}, 11, false);
    auto colourButton = [&](const char *name, int y, const QString &spoken) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(165, y, 23, 22);
        b->setAutoRaise(true);
        b->setIcon(icon);
        setSpokenName(b, spoken);
        b->setToolTip(spoken);
        return b;
    };
    gridColourButton = colourButton("SpeedButton7", 201, QStringLiteral("Цвет сетки"));
    backColourButton = colourButton("SpeedButton6", 233, QStringLiteral("Цвет фона"));
    connect(gridColourButton, &QToolButton::clicked, this,
            guarded(errors, [this] { chooseGridColour(); }));
    connect(backColourButton, &QToolButton::clicked, this,
            guarded(errors, [this] { chooseBackColour(); }));
    confirmButton = okButton(this, QRect(64, 264, 81, 25));
    connect(confirmButton, &QPushButton::clicked, this,
            guarded(errors, [this] { acceptColours(); }));

    m_pickColour = [this](const QColor &initial, QWidget *parent) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, parent, windowTitle());
        // getColor() returns an invalid colour when the dialog is cancelled; it becomes nullopt,
        // so a cancel cannot be mistaken for a chosen black.
        if (!c.isValid())
            return std::nullopt;
        return c;
    };

    // Runs last, since it needs the labels created above and the window's size.
    placeAndShowColours();
}

void ColoursWindow::placeAndShowColours()
{
    move(dialogPlace(*m_platform.desktop, size()));
    showColours(*this, m_state);
    // showChannelColour() and showBackColour() leave the grid label alone, so its colour is set
    // separately.
    setTextColour(gridColourLabel, toQColor(m_state.GridColor));
}

void ColoursWindow::showChannelColour(int k, const QColor &colour)
{
    setTextColour(channelLabels[std::size_t(k - 1)], colour);
    setTextColour(widthLabels[std::size_t(k - 1)], colour);
}

void ColoursWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void ColoursWindow::setLineWidth(int k, int position)
{
    // The new width goes to the settings and this window's label only; no view is told of it.
    m_state.LineWidth[k] = position;
    widthLabels[std::size_t(k - 1)]->setText(QString::number(position));
    // Fits the label to its new text: going from 9 to 10 adds a digit that the old width could cut
    // off.
    widthLabels[std::size_t(k - 1)]->adjustSize();
}

std::optional<QColor> ColoursWindow::pickColour()
{
    // All seven buttons share m_lastPicked, so the picker opens with the last confirmed colour,
    // not with the current colour of the item being changed. A cancel leaves it as it was.
    std::optional<QColor> chosen = m_pickColour(m_lastPicked, this);
    if (chosen)
        m_lastPicked = *chosen;
    return chosen;
}

void ColoursWindow::pushChannelColour(int k)
{
    // Read back from the settings, so the views show exactly what was stored, or the old colour
    // after a cancel.
    const QColor colour = toQColor(m_state.ChannelColor[k]);
    for (ColourView *view : m_views)
        view->showChannelColour(k, colour);
}

void ColoursWindow::chooseChannelColour(int k)
{
    if (const std::optional<QColor> c = pickColour())
        m_state.ChannelColor[k] = toWinColor(*c);
    pushChannelColour(k); // also after a cancel: the same colour again
}

void ColoursWindow::chooseGridColour()
{
    if (const std::optional<QColor> c = pickColour())
        m_state.GridColor = toWinColor(*c);
    // Only this label follows the choice at once; ColourView's overrides here have no grid
    // counterpart to push through.
    setTextColour(gridColourLabel, toQColor(m_state.GridColor));
}

void ColoursWindow::chooseBackColour()
{
    if (const std::optional<QColor> c = pickColour())
        m_state.BackColor = toWinColor(*c);
    const QColor colour = toQColor(m_state.BackColor);
    for (ColourView *view : m_views)
        view->showBackColour(colour);
}

void ColoursWindow::acceptColours()
{
    hide();
    // Sent only from here, after the window is hidden; the colour handlers themselves never ask
    // for a redraw.
    emit redrawWanted();
}
