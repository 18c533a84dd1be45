#pragma once

#include "help/winhelp/format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace winhelp {

// What |SYSTEM says about the whole file.
struct SystemInfo {
    int minor = 0; // 15 = 3.0, 21 = 3.1, 33 = 4.0
    quint16 flags = 0;
    QByteArray title;                // in the file's code page
    std::optional<quint32> contents; // topic offset of the contents topic
    std::optional<quint16> lcid;
    std::optional<int> charset;
    std::optional<int> defaultFontCharset;

    bool before31() const { return minor < 16; }
    bool lz77() const
    {
        return minor > 16 && (flags & (winhelp_format::SystemFlagLz77 |
                                       winhelp_format::SystemFlagLz77Blocks2k)) != 0;
    }
    int topicBlockSize() const;
    // The size of a topic block's data once decompressed; TOPICPOS counts in it.
    int decompressSize() const
    {
        return lz77() ? winhelp_format::DecompressedBlockSize
                      : topicBlockSize() - winhelp_format::TopicBlockHeaderSize;
    }
};

SystemInfo readSystem(QByteArrayView file);

} // namespace winhelp
