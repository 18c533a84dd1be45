#include "help/winhelp/topic_records.h"

#include "help/winhelp/byte_reader.h"

namespace winhelp {

namespace {
enum RecordType : quint8 {
    Display30 = 0x01,
    TopicHeader = 0x02,
    Display = 0x20,
    Table = 0x23,
};

enum ParagraphBits : quint16 {
    UnknownFollows = 0x0001,
    SpacingAbove = 0x0002,
    SpacingBelow = 0x0004,
    SpacingLines = 0x0008,
    LeftIndent = 0x0010,
    RightIndent = 0x0020,
    FirstLineIndent = 0x0040,
    BorderFollows = 0x0100,
    TabsFollow = 0x0200,
};

constexpr quint32 OffsetBlockUnit = 0x8000;
} // namespace

TopicBuilder::TopicBuilder(const QList<FontLook> &fonts, bool before31)
    : m_fonts(fonts), m_before31(before31)
{
}

void TopicBuilder::add(const TopicLink &link)
{
    if (link.block != m_block) {
        m_block = link.block;
        m_characters = 0;
    }
    switch (link.type) {
    case TopicHeader: {
        // The chain ends in a link without usable data.
        if (link.last)
            return;
        endParagraph();
        RawTopic topic;
        ByteReader text(link.linkData2, QStringLiteral("заголовок раздела"));
        topic.title = text.cString(false).toByteArray();
        topic.offset = quint32(link.block) * OffsetBlockUnit + m_characters;
        m_topics.append(topic);
        m_bold = m_italic = false;
        m_jump = {};
        return;
    }
    case Display30:
    case Display:
    case Table: addText(link); return;
    default: return; // kinds we do not show
    }
}

void TopicBuilder::addText(const TopicLink &link)
{
    ByteReader format(link.linkData1, QStringLiteral("запись текста раздела"));
    ByteReader text(link.linkData2, QStringLiteral("текст раздела"));
    format.compressedI32(); // topic size
    if (link.type != Display30)
        m_characters += format.compressedU16();
    const bool table = link.type == Table;
    if (table) {
        const int columns = format.u8();
        const int tableType = format.u8();
        if (tableType == 0 || tableType == 2)
            format.skip(2); // minimum width
        format.skip(qint64(columns) * 4);
    }
    // Records before the first topic header belong to no topic.
    const bool shown = !m_topics.isEmpty();
    do {
        if (table) {
            if (format.i16() == -1) // column: end of the table
                break;
            format.skip(2 + 1);
        }
        readParagraphInfo(format);
        readCommands(format, text);
        if (!shown)
            m_paragraph = {};
    } while (table);
}

void TopicBuilder::readParagraphInfo(ByteReader &format)
{
    format.skip(1 + 1 + 2); // two unknown bytes, id
    const quint16 bits = format.u16();
    if (bits & UnknownFollows)
        format.compressedI32();
    for (quint16 bit :
         {SpacingAbove, SpacingBelow, SpacingLines, LeftIndent, RightIndent, FirstLineIndent})
        if (bits & bit)
            format.compressedI16();
    if (bits & BorderFollows)
        format.skip(1 + 2);
    if (bits & TabsFollow) {
        const int tabs = format.compressedI16();
        for (int i = 0; i < tabs; ++i)
            if (format.compressedU16() & 0x4000)
                format.compressedU16(); // tab type
    }
}

void TopicBuilder::readCommands(ByteReader &format, ByteReader &text)
{
    while (true) {
        append(text.cString(false));
        const quint8 command = format.u8();
        switch (command) {
        case 0xFF: endParagraph(); return;
        case 0x20: format.skip(4); break; // {vfld}
        case 0x21: format.skip(2); break; // {dtype}
        case 0x80: {
            const quint16 font = format.u16();
            if (font >= m_fonts.size())
                throwDamaged(QStringLiteral("номер шрифта вне таблицы |FONT"));
            m_bold = m_fonts[font].bold;
            m_italic = m_fonts[font].italic;
            break;
        }
        case 0x81: append("\n"); break;
        case 0x82: endParagraph(); break;
        case 0x83: append("\t"); break;
        case 0x86:
        case 0x87:
        case 0x88: {
            // Pictures are left out of the text.
            const quint8 type = format.u8();
            const qint32 size = format.compressedI32();
            if (type == 0x22)
                format.compressedU16(); // hotspots
            format.skip(size);
            break;
        }
        case 0x89: m_jump = {}; break;
        case 0x8B: append("\xA0"); break; // no-break space
        case 0x8C: break;                 // the hyphen itself is in the text
        case 0xC8:
        case 0xCC: {
            // A macro: its text is kept, it jumps nowhere.
            const qint16 length = format.i16();
            format.skip(qint64(length) - 3);
            m_jump = {};
            break;
        }
        case 0xE0:
        case 0xE1: {
            const quint32 target = format.u32();
            // WinHelp 3.0 numbers topics here, which no context maps to.
            m_jump = m_before31 ? RawJump{} : RawJump{RawJump::Kind::TopicOffset, target};
            break;
        }
        case 0xE2:
        case 0xE3:
        case 0xE6:
        case 0xE7: m_jump = {RawJump::Kind::Hash, format.u32()}; break;
        case 0xEA:
        case 0xEB:
        case 0xEE:
        case 0xEF: {
            // Into another file or window: the text stays, the jump goes.
            const qint16 length = format.i16();
            format.skip(length);
            m_jump = {};
            break;
        }
        default:
            throwDamaged(QStringLiteral("неизвестная команда форматирования 0x%1")
                             .arg(command, 2, 16, QLatin1Char('0')));
        }
    }
}

void TopicBuilder::append(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    if (!m_paragraph.runs.isEmpty()) {
        RawRun &last = m_paragraph.runs.last();
        if (last.bold == m_bold && last.italic == m_italic && last.jump == m_jump) {
            last.text.append(text);
            return;
        }
    }
    m_paragraph.runs.append({text.toByteArray(), m_bold, m_italic, m_jump});
}

void TopicBuilder::endParagraph()
{
    if (!m_paragraph.runs.isEmpty() && !m_topics.isEmpty())
        m_topics.last().paragraphs.append(m_paragraph);
    m_paragraph = {};
}

} // namespace winhelp
