#pragma once

#include <QColor>
#include <QString>

// One channel's indicator as the acquisition tick shows on it: the reading's
// text, in the channel's colour.
class IndicatorView
{
public:
    virtual ~IndicatorView() = default;
    virtual void showReading(const QString &text, const QColor &channelColour) = 0;
};
