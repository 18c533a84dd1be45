#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hlpc {

// The help text as read from the source; all text is already in code page 1251.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<std::uint32_t> jump; // context hash of the target topic
};

struct Paragraph {
    std::vector<TextRun> runs;
    int line = 0; // where it starts in the source
};

struct Topic {
    std::string name; // context string as written
    std::optional<std::uint32_t> number;
    std::string title;
    std::vector<Paragraph> paragraphs;
};

struct HelpDocument {
    std::string title;
    std::size_t contentsTopic = 0; // index into topics
    std::vector<Topic> topics;
};

} // namespace hlpc
