#include "topic_file.h"

#include "help/winhelp/format.h"
#include "lz77.h"
#include "source_parser.h"

#include <stdexcept>

namespace hlpc {

using namespace winhelp_format;

namespace {

constexpr std::size_t maxBlockCharacters = TopicOffsetBlockUnit - 1;

// Fonts of |FONT, in this order: each one's attribute byte is its number.
unsigned fontFor(const TextRun &run)
{
    return (run.bold ? FontBold : 0u) + (run.italic ? FontItalic : 0u);
}

struct Record {
    std::uint8_t type;
    Bytes linkData1;
    std::string linkData2; // uncompressed
    std::size_t topic;
    unsigned textLength = 0; // characters counted by TOPICOFFSETs
};

// A text record's LinkData1 and LinkData2: the strings of LinkData2 take
// turns with the commands of LinkData1, a string (maybe empty) first.
class TextRecordBuilder
{
public:
    void text(const std::string &s) { m_string += s; }
    void command(std::initializer_list<std::uint8_t> bytes)
    {
        m_strings += m_string;
        m_strings += '\0';
        m_string.clear();
        m_commands.insert(m_commands.end(), bytes);
    }
    void jump(std::uint32_t hash)
    {
        command({CommandJumpHash});
        putU32(m_commands, hash);
    }

    Record finish(std::size_t topic)
    {
        command({CommandEnd});
        Bytes tail;
        putCompressedU16(tail, unsigned(m_strings.size()));
        // Paragraph info: two unknown bytes, an id, the flags of what
        // follows, then a little space below the paragraph.
        putU8(tail, 0x00);
        putU8(tail, 0x80);
        putU16(tail, 0);
        putU16(tail, ParagraphSpacingBelow);
        putCompressedS16(tail, 6);
        putBytes(tail, m_commands);
        Record record{RecordDisplay, {}, m_strings, topic, unsigned(m_strings.size())};
        putCompressedS32(record.linkData1, long(tail.size() + m_strings.size()));
        putBytes(record.linkData1, tail);
        return record;
    }

private:
    std::string m_string;
    std::string m_strings;
    Bytes m_commands;
};

// Keeps a record's sizes within the two-byte packed numbers.
constexpr std::size_t maxParagraphLength = 16000;

Record paragraphRecord(const Paragraph &paragraph, std::size_t topic)
{
    std::size_t length = 0;
    for (const TextRun &run : paragraph.runs)
        length += run.text.size();
    if (length > maxParagraphLength)
        throw SourceError(paragraph.line, "paragraph longer than " +
                                              std::to_string(maxParagraphLength) + " characters");
    TextRecordBuilder builder;
    unsigned font = paragraph.runs.empty() ? 0 : fontFor(paragraph.runs.front());
    builder.command({CommandFont, std::uint8_t(font), std::uint8_t(font >> 8)});
    std::optional<std::uint32_t> jump;
    for (const TextRun &run : paragraph.runs) {
        if (jump && run.jump != jump)
            builder.command({CommandHotspotEnd});
        if (fontFor(run) != font) {
            font = fontFor(run);
            builder.command({CommandFont, std::uint8_t(font), std::uint8_t(font >> 8)});
        }
        if (run.jump && run.jump != jump)
            builder.jump(*run.jump);
        jump = run.jump;
        builder.text(run.text);
    }
    if (jump)
        builder.command({CommandHotspotEnd});
    builder.command({CommandParagraphEnd});
    return builder.finish(topic);
}

// The 28 bytes of a topic header's LinkData1; Scroll and NextTopic are
// filled in once the records have their places.
constexpr std::size_t scrollField = TopicLinkHeaderSize + 20;
constexpr std::size_t nextTopicField = TopicLinkHeaderSize + 24;

Record topicHeaderRecord(const Topic &topic, std::size_t index)
{
    Record record{RecordTopicHeader, {}, topic.title + '\0', index};
    putU32(record.linkData1, 0);       // size of the topic, set later
    putU32(record.linkData1, Nowhere); // BrowseBck: no browse sequence
    putU32(record.linkData1, Nowhere); // BrowseFor
    putU32(record.linkData1, std::uint32_t(index));
    putU32(record.linkData1, Nowhere); // NonScroll: no non-scrolling region
    putU32(record.linkData1, 0);       // Scroll
    putU32(record.linkData1, 0);       // NextTopic
    return record;
}

std::vector<Record> topicRecords(const HelpDocument &doc)
{
    std::vector<Record> records;
    for (std::size_t i = 0; i < doc.topics.size(); ++i) {
        const Topic &topic = doc.topics[i];
        records.push_back(topicHeaderRecord(topic, i));
        // A topic without text still gets an (empty) paragraph: the next
        // topic would otherwise share its TOPICOFFSET.
        if (topic.paragraphs.empty())
            records.push_back(paragraphRecord(Paragraph{}, i));
        for (const Paragraph &paragraph : topic.paragraphs)
            records.push_back(paragraphRecord(paragraph, i));
    }
    // Readers take the last record as carrying nothing.
    TextRecordBuilder end;
    records.push_back(end.finish(doc.topics.size()));
    return records;
}

struct Link {
    std::size_t start = 0; // in the stream of all records
    std::size_t size = 0;
    std::uint32_t position = 0; // TOPICPOS
    std::size_t block = 0;
};

} // namespace

std::vector<std::string> topicTexts(const HelpDocument &doc)
{
    std::vector<std::string> texts;
    for (const Record &record : topicRecords(doc))
        texts.push_back(record.linkData2);
    return texts;
}

TopicFile buildTopicFile(const HelpDocument &doc, const PhraseTable &phrases, bool lz77)
{
    const std::vector<Record> records = topicRecords(doc);

    // All records in one stream; the positions they hold are zero for now
    // and are written as literals when compressed.
    Bytes stream;
    std::vector<bool> positionBytes;
    std::vector<Link> links(records.size());
    const auto markPosition = [&](std::size_t at) {
        for (std::size_t i = 0; i < 4; ++i)
            positionBytes[at + i] = true;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record &record = records[i];
        Bytes data2(record.linkData2.begin(), record.linkData2.end());
        Bytes stored = phrases.encode(record.linkData2);
        if (stored.size() >= data2.size())
            stored = data2;
        links[i].start = stream.size();
        putU32(stream,
               std::uint32_t(TopicLinkHeaderSize + record.linkData1.size() + stored.size()));
        putU32(stream, std::uint32_t(data2.size()));
        putU32(stream, 0); // PrevBlock
        putU32(stream, 0); // NextBlock
        putU32(stream, std::uint32_t(TopicLinkHeaderSize + record.linkData1.size()));
        putU8(stream, record.type);
        putBytes(stream, record.linkData1);
        putBytes(stream, stored);
        links[i].size = stream.size() - links[i].start;
        positionBytes.resize(stream.size(), false);
        markPosition(links[i].start + 8);
        markPosition(links[i].start + 12);
        if (record.type == RecordTopicHeader) {
            markPosition(links[i].start + scrollField);
            markPosition(links[i].start + nextTopicField);
        }
    }
    // Each topic header's topic size: all of the topic's records.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].type != RecordTopicHeader)
            continue;
        std::size_t size = 0;
        for (std::size_t j = i; j < records.size() && records[j].topic == records[i].topic; ++j)
            size += links[j].size;
        patchU32(stream, links[i].start + TopicLinkHeaderSize, std::uint32_t(size));
    }

    // Cut the stream into blocks: as much as compresses into one block, or
    // a block's worth as it is.
    const std::size_t dataPerBlock =
        lz77 ? DecompressedBlockSize : TopicBlockSize - TopicBlockHeaderSize;
    const std::size_t room = TopicBlockSize - TopicBlockHeaderSize;
    const auto maskOf = [&](std::size_t start, std::size_t size) {
        return std::vector<bool>(positionBytes.begin() + long(start),
                                 positionBytes.begin() + long(start + size));
    };
    // A TOPICOFFSET counts a block's characters in 15 bits: with phrases
    // the text can be far longer than the block's data, so a block ends
    // before the record that would pass that count.
    const auto blockLimit = [&](std::size_t start) {
        const std::size_t limit = std::min(dataPerBlock, stream.size() - start);
        std::size_t characters = 0;
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (links[i].start < start)
                continue;
            if (links[i].start >= start + limit)
                break;
            characters += records[i].textLength;
            if (characters > maxBlockCharacters)
                return std::max<std::size_t>(1, links[i].start - start);
        }
        return limit;
    };
    const auto compressBlock = [&](std::size_t start) {
        const std::size_t size = blockLimit(start);
        const auto mask = maskOf(start, size);
        return lz77CompressBlock(stream.data() + start, size, &mask, room, size);
    };
    std::vector<std::size_t> blockStarts;
    for (std::size_t start = 0; start < stream.size();) {
        const std::size_t size = lz77 ? compressBlock(start).consumed : blockLimit(start);
        blockStarts.push_back(start);
        start += size;
    }
    blockStarts.push_back(stream.size());

    // Places: TOPICPOS counts 12 header bytes plus the block's data size
    // per block before.
    std::size_t block = 0;
    for (Link &link : links) {
        while (blockStarts[block + 1] <= link.start)
            ++block;
        link.block = block;
        link.position = std::uint32_t(block * dataPerBlock + TopicBlockHeaderSize +
                                      (link.start - blockStarts[block]));
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        patchU32(stream, links[i].start + 8, i > 0 ? links[i - 1].position : Nowhere);
        patchU32(stream, links[i].start + 12,
                 i + 1 < links.size() ? links[i + 1].position : Nowhere);
        if (records[i].type != RecordTopicHeader)
            continue;
        patchU32(stream, links[i].start + scrollField, links[i + 1].position);
        std::uint32_t nextTopic = Nowhere;
        for (std::size_t j = i + 1; j < records.size(); ++j)
            if (records[j].type == RecordTopicHeader) {
                nextTopic = links[j].position;
                break;
            }
        patchU32(stream, links[i].start + nextTopicField, nextTopic);
    }

    TopicFile file;
    // TOPICOFFSET: block number, and the characters of the text records
    // that start in the same block before the topic.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (i > 0 && links[i].block != links[i - 1].block)
            characters = 0;
        if (records[i].type == RecordTopicHeader) {
            file.topicOffsets.push_back(
                std::uint32_t(links[i].block * TopicOffsetBlockUnit + characters));
        } else {
            characters += records[i].textLength;
        }
    }

    const std::size_t blockCount = blockStarts.size() - 1;
    for (std::size_t b = 0; b < blockCount; ++b) {
        std::uint32_t lastLink = Nowhere;
        std::uint32_t firstLink = Nowhere;
        std::uint32_t lastHeader = Nowhere;
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (links[i].block < b) {
                lastLink = links[i].position;
                if (records[i].type == RecordTopicHeader)
                    lastHeader = links[i].position;
            } else if (links[i].block == b && links[i].start >= blockStarts[b]) {
                firstLink = links[i].position;
                break;
            } else {
                break;
            }
        }
        putU32(file.bytes, lastLink);
        putU32(file.bytes, firstLink);
        putU32(file.bytes, lastHeader);
        const std::size_t start = blockStarts[b];
        const std::size_t size = blockStarts[b + 1] - start;
        Bytes data;
        if (lz77) {
            Lz77Block compressed = compressBlock(start);
            if (compressed.consumed != size)
                throw std::logic_error("topic block changed size");
            data = std::move(compressed.compressed);
        } else {
            data.assign(stream.begin() + long(start), stream.begin() + long(start + size));
        }
        if (data.size() > room)
            throw std::logic_error("topic block overflow");
        putBytes(file.bytes, data);
        // Blocks but the last are filled with zeros.
        if (b + 1 < blockCount)
            file.bytes.resize(file.bytes.size() + room - data.size(), 0);
    }
    return file;
}

} // namespace hlpc
