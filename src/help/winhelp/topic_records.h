#pragma once

#include "help/winhelp/font_table.h"
#include "help/winhelp/topic_stream.h"

#include <QByteArray>
#include <QList>

namespace winhelp {

class ByteReader;

// A jump as the record stores it: by context hash, or (older records) by
// topic offset, resolved once every topic's offset is known.
struct RawJump {
    enum class Kind { None, Hash, TopicOffset } kind = Kind::None;
    quint32 value = 0;
    bool operator==(const RawJump &) const = default;
};

// Text as stored (the file's code page), before decoding.
struct RawRun {
    QByteArray text;
    bool bold = false;
    bool italic = false;
    RawJump jump;
};
struct RawParagraph {
    QList<RawRun> runs;
};
struct RawTopic {
    QByteArray title;
    quint32 offset = 0; // TOPICOFFSET of the topic's header
    QList<RawParagraph> paragraphs;
};

// Builds topics from the records of |TOPIC in file order: topic headers start
// topics, text and table records add paragraphs.
class TopicBuilder
{
public:
    TopicBuilder(const QList<FontLook> &fonts, bool before31);

    void add(const TopicLink &link);
    QList<RawTopic> &topics() { return m_topics; }

private:
    void addText(const TopicLink &link);
    void readParagraphInfo(ByteReader &format);
    void readCommands(ByteReader &format, ByteReader &text);
    void append(QByteArrayView text);
    void endParagraph();

    const QList<FontLook> &m_fonts;
    bool m_before31;
    QList<RawTopic> m_topics;
    RawParagraph m_paragraph;
    bool m_bold = false;
    bool m_italic = false;
    RawJump m_jump;
    int m_block = -1;
    quint32 m_characters = 0; // in the current block, for topic offsets
};

} // namespace winhelp
