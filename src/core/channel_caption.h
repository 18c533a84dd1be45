#pragma once

#include <QString>

// "1-й канал" .. "5-й канал".
inline QString ChannelCaption(int channel)
{
    return QStringLiteral("%1-й канал").arg(channel);
}
