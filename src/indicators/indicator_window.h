#pragma once

#include "core/indicator_view.h"
#include "widgets/colour_views.h"
#include "widgets/readout_text.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

struct SharedSettings;
struct PlatformServices;
class MainWindowView;
class QHBoxLayout;
class QLabel;

// A small floating window that shows one channel's reading in large digits,
// on top of other windows. Indicators dock into one another: drag one onto
// another to dock it there, drag it out again to let it float.
class IndicatorWindow final : public QWidget, public ColourView, public IndicatorView
{
    Q_OBJECT
public:
    // The five indicator windows, channel 1 first; the program fills it as it
    // creates them. A window docks into the others.
    using All = std::array<IndicatorWindow *, 5>;

    IndicatorWindow(SharedSettings &state, PlatformServices &platform, const MainWindowView &main,
                    const All &all, int channel);

    QLabel *readingLabel;

    int channel() const { return m_channel; }
    // Font size and left edge for a desktop of the given width.
    static int fontPointSize(int desktopWidth);
    static int leftEdge(int desktopWidth, int channel);
    // Where the window stands: at its left edge, just under the main window,
    // whose outer rectangle (title bar and frame included) is mainOuter.
    static QPoint place(int desktopWidth, int channel, const QRect &mainOuter);

    // The tick's newest reading text. A shown window shows it at the readout
    // pace; a hidden one lays nothing out until it is shown.
    void setReading(const QString &text) { m_reading.set(text); }
    const QString &reading() const { return m_reading.text(); }
    // The acquisition tick's reading text, in the channel's colour.
    void showReading(const QString &text, const QColor &channelColour) override;

    void chooseReadingFont();
    // Windows out of sight are shown, shown ones hidden. A window docked into
    // a hidden one floats again where it stood, so that it can be seen.
    void toggle();

    void showChannelColour(int k, const QColor &colour) override;
    void showBackColour(const QColor &colour) override;

    // Docking: this window goes into host's row; undock floats it again at a
    // screen position. A host keeps the windows docked into it.
    void dockInto(IndicatorWindow *host);
    void undock(const QPoint &globalPos);
    IndicatorWindow *host() const { return m_host; }
    bool isDocked() const { return m_host != nullptr; }

    // The font dialog; tests put a scripted one in its place.
    using FontPicker = std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)>;
    void setFontPicker(FontPicker picker) { m_pickFont = std::move(picker); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpLookAndPlace();
    void placeUnderMainWindow();
    IndicatorWindow *indicatorAt(const QPoint &globalPos) const;

    SharedSettings &m_state;
    PlatformServices &m_platform;
    const MainWindowView &m_main;
    const All &m_all;
    const int m_channel;
    QHBoxLayout *m_row;
    IndicatorWindow *m_host = nullptr;
    bool m_placed = false; // by its first show or by the user
    QFont m_lastFont;      // what the font dialog opens with
    FontPicker m_pickFont;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
    ReadoutText m_reading;
};
