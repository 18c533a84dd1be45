/*
 * Builds a complete WinHelp file in memory from a parsed document. The phrase table comes first,
 * then the topic file encoded with it, and only then the internal files that store topic offsets,
 * since building the topics is what yields those offsets. Each helper returns one internal file as
 * a byte buffer; writeHelpFile gathers them in a map by name, and fileSystem lays them out one
 * after another, appends the directory and fills in the file header.
 */
#include "help_writer.h"

#include "btree.h"
#include "context_hash.h"
#include "help/winhelp/format.h"
#include "topic_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace hlpc {

using namespace winhelp_format;

namespace {

constexpr unsigned russianLcid = 0x0419;
constexpr unsigned cyrillicCharset = 204;

Bytes systemFile(const HelpDocument &doc, const WriterOptions &options,
                 std::uint32_t contentsOffset)
{
    Bytes out;
    putU16(out, SystemMagic);
    putU16(out, options.winHelp4 ? Minor40 : Minor31);
    putU16(out, 1);
    putU32(out, options.generated);
    putU16(out, options.lz77 ? SystemFlagLz77 : 0); // LZ77 with 4k topic blocks, or none
    // Each record is a 16-bit type, a 16-bit size and the data, so one record can describe at most
    // 65535 bytes of data.
    const auto record = [&out](unsigned type, const Bytes &data) {
        putU16(out, type);
        putU16(out, unsigned(data.size()));
        putBytes(out, data);
    };
    Bytes title;
    putStringZ(title, doc.title);
    record(SystemTitleRecord, title);
    Bytes contents;
    putU32(contents, contentsOffset);
    record(SystemContentsRecord, contents);
    // The language and character set records go into 4.0 files only; for 3.1 the font's face name
    // carries the character set.
    if (options.winHelp4) {
        Bytes lcid;
        putU16(lcid, russianLcid);
        putU16(lcid, 0);
        putU16(lcid, 0);
        putU16(lcid, 0);
        record(SystemLcidRecord, lcid);
        Bytes charset;
        putU16(charset, cyrillicCharset);
        record(SystemCharsetRecord, charset);
    }
    return out;
}

// One face and four descriptors: normal, bold, italic, bold italic. The old
// descriptor has no character set field; under WinHelp 3.1 the face name
// says it (the Cyrillic variant of Arial), under 4.0 |SYSTEM CHARSET does.
Bytes fontFile(const WriterOptions &options)
{
    // The face name sits in a fixed slot padded with NULs. The descriptors follow it, at 8 + 32 =
    // 40 for 4.0 and at 8 + 20 = 28 for 3.1.
    const unsigned faceSize = options.winHelp4 ? 32 : 20;
    std::string face = options.winHelp4 ? "Arial" : "Arial Cyr";
    face.resize(faceSize, '\0');
    Bytes out;
    // Four words lead the file: the number of faces, the number of descriptors, and where each
    // table starts, counted from here. The faces start at 8, right behind these words; a change to
    // the header must move both offsets.
    putU16(out, 1);
    putU16(out, 4);
    putU16(out, 8);
    putU16(out, 8 + faceSize);
    out.insert(out.end(), face.begin(), face.end());
    // Counting from 0 to 3 runs through the combinations of the two low attribute bits, which
    // gives the four styles in order.
    for (unsigned style = 0; style < 4; ++style) {
        putU8(out, style); // FontBold and FontItalic
        putU8(out, 20);    // half points
        putU8(out, 0x03);  // swiss
        putU16(out, 0);    // face
        putU8(out, 0x00);  // black on
        putU8(out, 0x00);
        putU8(out, 0x00);
        putU8(out, 0xFF); // white
        putU8(out, 0xFF);
        putU8(out, 0xFF);
    }
    return out;
}

// `offsets` runs parallel to doc.topics: entry i is the position of topic i.
Bytes contextFile(const HelpDocument &doc, const std::vector<std::uint32_t> &offsets)
{
    // Keys are signed longs and sorted as such.
    std::vector<std::pair<std::int32_t, std::uint32_t>> keys;
    for (std::size_t i = 0; i < doc.topics.size(); ++i)
        keys.emplace_back(std::int32_t(contextHash(doc.topics[i].name)), offsets[i]);
    // The cast to signed decides the order: a hash of 0xFFFFFFFF is -1 and sorts before 0. Equal
    // hashes are both kept, the lower offset first.
    std::sort(keys.begin(), keys.end());
    std::vector<BTreeEntry> entries;
    for (const auto &[hash, offset] : keys) {
        BTreeEntry entry;
        putU32(entry.key, std::uint32_t(hash));
        putU32(entry.value, offset);
        entries.push_back(std::move(entry));
    }
    return buildBTree(entries, {BTreeFlags, BTreePageSize, "L4"});
}

Bytes titleFile(const HelpDocument &doc, const std::vector<std::uint32_t> &offsets)
{
    // Nothing is sorted here. The keys are in order only as long as the offsets rise with the
    // topic index.
    std::vector<BTreeEntry> entries;
    for (std::size_t i = 0; i < doc.topics.size(); ++i) {
        BTreeEntry entry;
        putU32(entry.key, offsets[i]);
        putStringZ(entry.value, doc.topics[i].title);
        entries.push_back(std::move(entry));
    }
    return buildBTree(entries, {BTreeFlags, BTreePageSize, "Lz"});
}

Bytes contextMapFile(const HelpDocument &doc, const std::vector<std::uint32_t> &offsets)
{
    // The map puts the numbers in ascending order and holds each one once. If two topics share a
    // number, the later topic's offset replaces the earlier one.
    std::map<std::uint32_t, std::uint32_t> byNumber;
    for (std::size_t i = 0; i < doc.topics.size(); ++i)
        if (doc.topics[i].number)
            byNumber[*doc.topics[i].number] = offsets[i];
    Bytes out;
    putU16(out, unsigned(byNumber.size()));
    for (const auto &[number, offset] : byNumber) {
        putU32(out, number);
        putU32(out, offset);
    }
    return out;
}

// Internal files after the 16-byte header, each behind its FILEHEADER, then
// the directory, a B+ tree of names (in byte order) and offsets.
Bytes fileSystem(const std::map<std::string, Bytes> &files)
{
    // Rounds content plus header up to a multiple of 16. With a header of 9 bytes (two longs and a
    // byte, as written below), 10 bytes of content reserve (10 + 9 + 15) / 16 * 16 = 32.
    const auto reserved = [](std::size_t used) {
        return (used + InternalFileHeaderSize + 15) / 16 * 16; // a little slack, as compilers leave
    };
    // The header is held open with zeros, because the directory's position and the total size are
    // known only at the end.
    Bytes out(FileHeaderSize, 0);
    std::vector<BTreeEntry> directory;
    for (const auto &[name, content] : files) {
        BTreeEntry entry;
        putStringZ(entry.key, name);
        // The directory entry points at the internal file's header, not its content, so the offset
        // is taken before the header is written.
        putU32(entry.value, std::uint32_t(out.size()));
        directory.push_back(std::move(entry));
        const std::size_t start = out.size();
        putU32(out, std::uint32_t(reserved(content.size())));
        putU32(out, std::uint32_t(content.size()));
        putU8(out, 4);
        putBytes(out, content);
        // Zeros fill the reserved space, so the next file starts exactly where the size written
        // above says this one ends.
        out.resize(start + reserved(content.size()), 0);
    }
    // The directory goes last because it lists the offsets of the files before it. It has no entry
    // for itself; the main header points to it.
    const std::size_t directoryStart = out.size();
    const Bytes tree =
        buildBTree(directory, {BTreeFlags | BTreeDirectoryFlag, DirectoryPageSize, "z4"});
    putU32(out, std::uint32_t(tree.size() + InternalFileHeaderSize));
    putU32(out, std::uint32_t(tree.size()));
    putU8(out, 4);
    putBytes(out, tree);
    patchU32(out, 0, FileMagic);
    patchU32(out, 4, std::uint32_t(directoryStart));
    patchU32(out, 8, Nowhere); // no free list
    // The total size has to be taken after the directory has been appended.
    patchU32(out, 12, std::uint32_t(out.size()));
    return out;
}

} // namespace

Bytes writeHelpFile(const HelpDocument &doc, const WriterOptions &options)
{
    // Without phrase compression there is no need to collect the texts; the table stays empty and
    // encodes text unchanged.
    const PhraseTable phrases(options.phrases == PhraseStyle::None ? std::vector<std::string>{}
                                                                   : topicTexts(doc),
                              options.phrases);
    const TopicFile topics = buildTopicFile(doc, phrases, options.lz77);

    // std::map keeps the names in byte order, as the directory wants them.
    std::map<std::string, Bytes> files;
    // contentsTopic must be a valid index into the topics, so the document needs at least one.
    files[SystemFileName] = systemFile(doc, options, topics.topicOffsets[doc.contentsTopic]);
    files[TopicFileName] = topics.bytes;
    files[FontFileName] = fontFile(options);
    files[ContextFileName] = contextFile(doc, topics.topicOffsets);
    files[TitleTreeFileName] = titleFile(doc, topics.topicOffsets);
    if (std::any_of(doc.topics.begin(), doc.topics.end(),
                    [](const Topic &t) { return t.number.has_value(); }))
        files[ContextMapFileName] = contextMapFile(doc, topics.topicOffsets);
    if (options.phrases == PhraseStyle::Old) {
        files[PhrasesFileName] = phrases.oldPhrasesFile();
    } else if (options.phrases == PhraseStyle::Hall) {
        // Both calls must get the same flag: the index records the stored size of the image, which
        // depends on whether it was compressed.
        files[PhraseIndexFileName] = phrases.hallIndexFile(options.lz77);
        files[PhraseImageFileName] = phrases.hallImageFile(options.lz77);
    }
    return fileSystem(files);
}

} // namespace hlpc
