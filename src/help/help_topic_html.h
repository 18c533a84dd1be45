#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace winhelp {
struct Topic;
}

// A help topic's text as rich text for a text browser: paragraphs, bold and
// italic runs, and jumps as links that jumpOfLink() reads back.
QString topicHtml(const winhelp::Topic &topic);

// The context hash a link of topicHtml() jumps to; none for other links.
std::optional<quint32> jumpOfLink(const QUrl &link);
