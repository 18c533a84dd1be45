/*
 * Turns the links of |TOPIC, handed to add() one by one in file order, into topics made of
 * paragraphs and runs. A header link opens a topic; a text or table link is read through two
 * readers in step, one over the formatting bytes and one over the strings they apply to. Bold,
 * italic and the current jump live in members, so they carry over from one record to the next
 * until a header clears them. Text stays as stored bytes, and jumps stay unresolved values.
 */
#include "help/winhelp/topic_records.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"

namespace winhelp {

using namespace winhelp_format;

// The font list is kept by reference and must outlive the builder.
TopicBuilder::TopicBuilder(const QList<FontLook> &fonts, bool before31)
    : m_fonts(fonts), m_before31(before31)
{
}

void TopicBuilder::add(const TopicLink &link)
{
    // Offsets count characters from the start of a block, so the count restarts here. A header in
    // block 2 behind records counting 300 characters gets 2 * TopicOffsetBlockUnit + 300.
    if (link.block != m_block) {
        m_block = link.block;
        m_characters = 0;
    }
    switch (link.type) {
    case RecordTopicHeader: {
        // The chain ends in a link without usable data.
        if (link.last)
            return;
        // Must precede the append below: endParagraph() adds to the last topic, which is still the
        // earlier one.
        endParagraph();
        RawTopic topic;
        ByteReader text(link.linkData2, QStringLiteral("заголовок раздела"));
        topic.title = text.cString(false).toByteArray();
        topic.offset = quint32(link.block) * TopicOffsetBlockUnit + m_characters;
        m_topics.append(topic);
        m_bold = m_italic = false;
        m_jump = {};
        return;
    }
    case RecordDisplay30:
    case RecordDisplay:
    case RecordTable: addText(link); return;
    default: return; // kinds we do not show
    }
}

void TopicBuilder::addText(const TopicLink &link)
{
    ByteReader format(link.linkData1, QStringLiteral("запись текста раздела"));
    ByteReader text(link.linkData2, QStringLiteral("текст раздела"));
    format.compressedI32(); // topic size
    if (link.type != RecordDisplay30)
        m_characters += format.compressedU16();
    const bool table = link.type == RecordTable;
    if (table) {
        const int columns = format.u8();
        const int tableType = format.u8();
        if (tableType == 0 || tableType == 2)
            format.skip(2); // minimum width
        format.skip(qint64(columns) * 4);
    }
    // Records before the first topic header belong to no topic.
    const bool shown = !m_topics.isEmpty();
    // A display record takes one pass. A table takes one per cell until column -1, and the text
    // reader runs on from cell to cell, so no cell can be skipped unread.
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
    // The bits announce optional fields. Those announced must be consumed, in this order, or
    // readCommands() would start on the wrong byte.
    const quint16 bits = format.u16();
    if (bits & ParagraphUnknownFollows)
        format.compressedI32();
    for (quint16 bit : {ParagraphSpacingAbove, ParagraphSpacingBelow, ParagraphSpacingLines,
                        ParagraphLeftIndent, ParagraphRightIndent, ParagraphFirstLineIndent})
        if (bits & bit)
            format.compressedI16();
    if (bits & ParagraphBorderFollows)
        format.skip(1 + 2);
    if (bits & ParagraphTabsFollow) {
        const int tabs = format.compressedI16();
        for (int i = 0; i < tabs; ++i)
            if (format.compressedU16() & 0x4000)
                format.compressedU16(); // tab type
    }
}

// Strings and commands alternate: one string, then the command that acts on what follows it. "See
// ", jump, "topic", hotspot end, "", end gives a plain run and a run with the jump. CommandEnd is
// the one way back to the caller.
void TopicBuilder::readCommands(ByteReader &format, ByteReader &text)
{
    while (true) {
        append(text.cString(false));
        const quint8 command = format.u8();
        switch (command) {
        case CommandEnd: endParagraph(); return;
        case CommandVfld: format.skip(4); break;
        case CommandDtype: format.skip(2); break;
        case CommandFont: {
            const quint16 font = format.u16();
            if (font >= m_fonts.size())
                throwDamaged(QStringLiteral("номер шрифта вне таблицы |FONT"));
            m_bold = m_fonts[font].bold;
            m_italic = m_fonts[font].italic;
            break;
        }
        case CommandLineBreak: append("\n"); break;
        case CommandParagraphEnd: endParagraph(); break;
        case CommandTab: append("\t"); break;
        case CommandPictureInline:
        case CommandPictureLeft:
        case CommandPictureRight: {
            // Pictures are left out of the text.
            const quint8 type = format.u8();
            const qint32 size = format.compressedI32();
            if (type == 0x22)
                format.compressedU16(); // hotspots
            format.skip(size);
            break;
        }
        case CommandHotspotEnd: m_jump = {}; break;
        case CommandNoBreakSpace: append("\xA0"); break;
        case CommandNoBreakHyphen: break; // the hyphen itself is in the text
        case CommandMacro:
        case CommandMacroNoFont: {
            // A macro: its text is kept, it jumps nowhere.
            const qint16 length = format.i16();
            // The length includes the three bytes already read, the command and the length itself:
            // 20 leaves 17 to skip.
            format.skip(qint64(length) - 3);
            m_jump = {};
            break;
        }
        case CommandPopupOffset:
        case CommandJumpOffset: {
            const quint32 target = format.u32();
            // WinHelp 3.0 numbers topics here, which no context maps to.
            m_jump = m_before31 ? RawJump{} : RawJump{RawJump::Kind::TopicOffset, target};
            break;
        }
        case CommandPopupHash:
        case CommandJumpHash:
        case CommandPopupHashNoFont:
        case CommandJumpHashNoFont: m_jump = {RawJump::Kind::Hash, format.u32()}; break;
        case CommandPopupExternal:
        case CommandJumpExternal:
        case CommandPopupExternalNoFont:
        case CommandJumpExternalNoFont: {
            // Into another file or window: the text stays, the jump goes.
            const qint16 length = format.i16();
            format.skip(length);
            m_jump = {};
            break;
        }
        default:
            // With the command unknown, the length of its arguments is unknown too, so reading
            // cannot go on.
            throwDamaged(QStringLiteral("неизвестная команда форматирования 0x%1")
                             .arg(command, 2, 16, QLatin1Char('0')));
        }
    }
}

void TopicBuilder::append(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    // Runs are compared by the look they carry, so a font change that alters neither bold nor
    // italic does not split the text.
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
    // No runs, no paragraph: a paragraph end straight before CommandEnd adds no blank one. Style
    // and jump are left alone, so a hotspot can run on into the next paragraph.
    if (!m_paragraph.runs.isEmpty() && !m_topics.isEmpty())
        m_topics.last().paragraphs.append(m_paragraph);
    m_paragraph = {};
}

} // namespace winhelp
