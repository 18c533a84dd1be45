#pragma once

#include "byte_buffer.h"
#include "document.h"
#include "phrases.h"

#include <cstdint>
#include <vector>

namespace hlpc {

struct TopicFile {
    Bytes bytes;                             // the |TOPIC internal file
    std::vector<std::uint32_t> topicOffsets; // TOPICOFFSET of each topic
};

// The uncompressed text data (LinkData2) of every record, in file order, for
// choosing phrases.
std::vector<std::string> topicTexts(const HelpDocument &doc);

// |TOPIC: the topics' records in 4k blocks, each block LZ77-compressed
// (into at most 16k of data) when `lz77` is set.
TopicFile buildTopicFile(const HelpDocument &doc, const PhraseTable &phrases, bool lz77);

} // namespace hlpc
