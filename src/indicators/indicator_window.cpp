/*
 * Floats a channel's reading over the desktop, starts it under the main window and lets the user
 * drag it about or into another indicator. Mouse events on the label come through eventFilter,
 * which turns them into a font choice, a move, dockInto or undock. A docked window is a child in
 * its host's row: m_host, the Qt parent and the row must change together, since toggling and
 * dragging go by them. m_placed keeps showEvent from placing a window more than once.
 */
#include "indicators/indicator_window.h"

#include "core/shared_settings.h"
#include "platform/error_report.h"

#include "core/colors.h"
#include "core/main_window_view.h"
#include "core/number_text.h"
#include "platform/platform_services.h"
#include "widgets/dialog_look.h"

#include <QApplication>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {
QFont readingFont()
{
    QFont f = monoFont(8);
    f.setPixelSize(35); // until creation sets the size from the desktop
    return f;
}

constexpr Qt::WindowFlags FloatingFlags = Qt::Window | Qt::WindowStaysOnTopHint;
} // namespace

IndicatorWindow::IndicatorWindow(SharedSettings &state, PlatformServices &platform,
                                 const MainWindowView &main, const All &all, int channel)
    : QWidget(nullptr, FloatingFlags), m_state(state), m_platform(platform), m_main(main),
      m_all(all), m_channel(channel), m_lastFont(sansFont(8)),
      m_reading(this, QStringLiteral("00,00"), [this](const QString &t) {
          // readingLabel has no value until the constructor's body creates it, so this callback
          // must not run before then.
          if (readingLabel->text() != t)
              readingLabel->setText(t);
      })
{
    setObjectName(QStringLiteral("Form%1").arg(10 + channel));
    setWindowTitle(QStringLiteral(" канал"));
    setAccessibleName(QStringLiteral("Индикатор %1-го канала").arg(channel));

    readingLabel = new QLabel(m_reading.text(), this);
    readingLabel->setObjectName(QStringLiteral("Label1"));
    readingLabel->setFont(readingFont());
    readingLabel->setAccessibleName(QStringLiteral("Показание %1-го канала").arg(channel));
    readingLabel->setCursor(Qt::OpenHandCursor);
    // The label covers the window's own area and gets the mouse events; the filter brings them to
    // eventFilter.
    readingLabel->installEventFilter(this);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);
    m_row->setSizeConstraint(QLayout::SetFixedSize); // the window follows its content
    m_row->addWidget(readingLabel);

    m_pickFont = [](const QFont &initial, QWidget *parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return f;
    };

    setUpLookAndPlace();
}

int IndicatorWindow::fontPointSize(int desktopWidth)
{
    // A desktop 1920 wide gives 50.53, so 51 points.
    return roundHalfEven(desktopWidth / 38.0);
}

int IndicatorWindow::leftEdge(int desktopWidth, int channel)
{
    // Each channel gets a fifth of the width: at 1920 the edges are 0, 384, 768, 1152 and 1536.
    return roundHalfEven(desktopWidth / 5.0 * (channel - 1));
}

QPoint IndicatorWindow::place(int desktopWidth, int channel, const QRect &mainOuter)
{
    // Top plus height is the first row below the main window; QRect::bottom() would be one pixel
    // less.
    return QPoint(leftEdge(desktopWidth, channel), mainOuter.top() + mainOuter.height());
}

void IndicatorWindow::setUpLookAndPlace()
{
    showColours(*this, m_state);
    QFont f = readingLabel->font();
    // A QFont keeps either a pixel or a point size, so this replaces the one from readingFont.
    f.setPointSize(fontPointSize(m_platform.desktop->width()));
    readingLabel->setFont(f);
    placeUnderMainWindow();
}

void IndicatorWindow::placeUnderMainWindow()
{
    const QRect outer = m_main.outerGeometry();
    // With the main window's frame at (100, 50) and its client area at (108, 80), the client area
    // here goes 8 right and 30 down from the frame position.
    const QPoint frameTopLeft = place(m_platform.desktop->width(), m_channel, outer);
    // A window's own frame is unknown until it has been framed, and a frame
    // position given before that lands the client area there instead. Place
    // the client area, taking this frame to be like the main window's.
    setGeometry(
        QRect(frameTopLeft + (m_main.clientGeometry().topLeft() - outer.topLeft()), size()));
}

void IndicatorWindow::showEvent(QShowEvent *event)
{
    // The main window's frame is only known once a window manager has put
    // one round it, long after creation: place the window again when it
    // first comes into sight, before it is mapped.
    if (!m_placed && isWindow())
        placeUnderMainWindow();
    // From now on, hiding and showing the window leaves it where the user dragged it.
    m_placed = true;
    QWidget::showEvent(event);
}

void IndicatorWindow::showReading(const QString &text, const QColor &channelColour)
{
    setReading(text);
    showChannelColour(m_channel, channelColour);
}

void IndicatorWindow::showChannelColour(int k, const QColor &colour)
{
    if (k == m_channel)
        setTextColour(readingLabel, colour);
}

void IndicatorWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void IndicatorWindow::toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    if (m_host && !m_host->isVisible())
        undock(mapToGlobal(QPoint(0, 0)));
    else
        show();
    // A docked window shown again in its host's row has no window of its own to raise.
    if (isWindow()) {
        raise();
        activateWindow();
    }
}

void IndicatorWindow::chooseReadingFont()
{
    // The first time, the dialog opens with the constructor's sansFont(8), not with the font the
    // label shows. A cancel changes neither font.
    if (const std::optional<QFont> chosen = m_pickFont(m_lastFont, this)) {
        m_lastFont = *chosen;
        readingLabel->setFont(*chosen);
    }
}

void IndicatorWindow::dockInto(IndicatorWindow *host)
{
    // Dock into the floating window that holds the target, never into itself.
    while (host && host->m_host)
        host = host->m_host;
    // The climb ends at a floating window. If that is this one, the target was docked somewhere
    // inside it, and docking would make the window its own ancestor.
    if (!host || host == this || host == m_host)
        return;
    if (m_host)
        m_host->m_row->removeWidget(this);
    // Read before setParent(), which hides the widget. A floating window comes up in the row even
    // if it was hidden; a hidden docked one stays hidden.
    const bool wasVisible = isVisible() || isWindow();
    setParent(host, Qt::Widget);
    host->m_row->addWidget(this);
    m_host = host;
    setVisible(wasVisible);
}

void IndicatorWindow::undock(const QPoint &globalPos)
{
    if (!m_host)
        return;
    m_host->m_row->removeWidget(this);
    m_host = nullptr;
    // Docking replaced the window flags with Qt::Widget, so the floating ones are given again. The
    // window comes out hidden and is moved before it is shown.
    setParent(nullptr, FloatingFlags);
    move(globalPos);
    // Set before show(), or showEvent would put a window never shown before back under the main
    // window.
    m_placed = true;
    show();
}

IndicatorWindow *IndicatorWindow::indicatorAt(const QPoint &globalPos) const
{
    for (IndicatorWindow *w : m_all) {
        // The dragged window lies under the cursor itself and must be left out. Docked ones are
        // passed over, as their floating host answers for them. Where windows overlap, the first
        // in m_all wins, whichever is on top.
        if (w && w != this && w->isWindow() && w->isVisible() &&
            w->frameGeometry().contains(globalPos))
            return w;
    }
    return nullptr;
}

// A press and release without moving is a click on the reading; a drag moves
// a floating window, and a drop onto another indicator docks it there.
bool IndicatorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != readingLabel)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_dragging = false;
        m_pressPos = e->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressed)
            break;
        const QPoint now = e->globalPosition().toPoint();
        if (!m_dragging &&
            (now - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        // A docked window stays put during the drag; just the place of the drop counts for it.
        if (m_dragging && isWindow()) {
            move(pos() + (now - m_pressPos));
            // The window has already moved by this step, so the next one is measured from here.
            m_pressPos = now;
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_pressed)
            break;
        // Cleared before the font dialog, which runs an event loop of its own, so that no later
        // move counts as part of this press.
        m_pressed = false;
        const QPoint at = e->globalPosition().toPoint();
        if (!m_dragging) {
            chooseReadingFont();
        } else if (IndicatorWindow *target = indicatorAt(at)) {
            dockInto(target);
        } else if (m_host && !m_host->frameGeometry().contains(at)) {
            undock(at);
        }
        m_dragging = false;
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
