#pragma once

#include <QByteArrayView>
#include <QList>
#include <optional>

namespace winhelp {

// What a topic's text needs of one |FONT descriptor.
struct FontLook {
    bool bold = false;
    bool italic = false;
    std::optional<int> charset;
};

QList<FontLook> readFonts(QByteArrayView file);

} // namespace winhelp
