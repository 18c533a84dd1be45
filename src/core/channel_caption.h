#pragma once

#include <QString>

// "1-й канал" .. "5-й канал".
inline QString channelCaption(int channel)
{
    return QStringLiteral("%1-й канал").arg(channel);
}
