#pragma once

#include <QProxyStyle>

// The application's style, except that the sunken panel of a line edit is
// drawn once per look and size and then copied. A box whose text changes
// every frame otherwise strokes the same anti-aliased frame every frame,
// which costs more than laying out and drawing its text.
class PanelCacheStyle final : public QProxyStyle
{
public:
    // One instance for every box that wants it; it lives as long as the application.
    static PanelCacheStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    PanelCacheStyle();
};
