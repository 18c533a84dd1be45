/*
 * Turns help source text into a HelpDocument, stopping with a SourceError at the first fault. The
 * parser walks the source line by line: directives act at once, while text lines gather in a
 * pending list until a blank line, a directive or the end of the source closes the paragraph. The
 * joined paragraph then goes through an inline parser, which splits it into styled runs in code
 * page 1251 and notes the jumps it meets. Jump targets and the contents topic are looked up after
 * the last line, so they may name topics defined further down.
 */
#include "source_parser.h"

#include "context_hash.h"
#include "cp1251.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

namespace hlpc {

namespace {

constexpr std::size_t maxTitleLength = 255;

std::string trim(const std::string &text)
{
    // '\r' counts as blank because the source is split at '\n' alone: with CRLF line ends each
    // line still carries its '\r' here.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string lowerAscii(std::string text)
{
    // The cast matters: a negative char passed to tolower is undefined behaviour.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Context strings as WinHelp 3.1 accepts them.
bool isContextName(const std::string &name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

std::string codePointName(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    return buffer;
}

// Converts one UTF-8 character at text[at] to code page 1251.
unsigned char takeCp1251(const std::string &text, std::size_t &at, int line)
{
    // The start is kept because decodeUtf8 moves `at` past the character, and the last error
    // message quotes its original bytes.
    const std::size_t start = at;
    const auto c = decodeUtf8(text, at);
    if (!c)
        throw SourceError(line, "invalid UTF-8");
    // A tab inside a line becomes a space, so this test has to come before the one that rejects
    // control characters.
    if (*c == '\t')
        return ' ';
    if (*c < 0x20 || *c == 0x7F)
        throw SourceError(line, "control character " + codePointName(*c) + " in text");
    const auto byte = toCp1251(*c);
    if (!byte)
        throw SourceError(line, "character '" + text.substr(start, at - start) + "' (" +
                                    codePointName(*c) + ") is not in code page 1251");
    return *byte;
}

std::string toCp1251Text(const std::string &text, int line)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();)
        out += char(takeCp1251(text, at, line));
    return out;
}

// A jump kept for the check at the end of the source. The name is stored beside the line because a
// run holds just the hash, from which the name can't be recovered.
struct JumpUse {
    std::string name;
    int line;
};

// One paragraph's inline markup: **bold**, __italic__, [[name|text]], \x.
class InlineParser
{
public:
    // `lines` holds one line number per byte of `text`, so both must have the same length. The
    // parser keeps references, so text, lines and jumps must outlive it.
    InlineParser(const std::string &text, const std::vector<int> &lines,
                 std::vector<JumpUse> &jumps)
        : m_text(text), m_lines(lines), m_jumps(jumps)
    {
    }

    Paragraph parse()
    {
        while (m_at < m_text.size()) {
            const int line = m_lines[m_at];
            // The escape is tested before the markers, so an escaped character can't start one:
            // `\**x` gives the plain text "**x", since the second star stands alone.
            if (m_text[m_at] == '\\') {
                if (++m_at == m_text.size())
                    throw SourceError(line, "'\\' at the end of a paragraph escapes nothing");
                m_run += char(takeCp1251(m_text, m_at, m_lines[m_at]));
            } else if (startsWith("**")) {
                toggle(Mark::Bold, line);
            } else if (startsWith("__")) {
                toggle(Mark::Italic, line);
            } else if (startsWith("[[")) {
                openJump(line);
            } else if (startsWith("]]")) {
                closeJump(line);
            } else {
                m_run += char(takeCp1251(m_text, m_at, line));
            }
        }
        // Marks can't reach past their paragraph, as each paragraph has its own parser. The
        // innermost open mark is the one reported, at the line where it was opened.
        if (!m_open.empty()) {
            const Open &last = m_open.back();
            throw SourceError(last.line, std::string(markText(last.mark)) + " is not closed");
        }
        flush();
        return std::move(m_paragraph);
    }

private:
    enum class Mark { Bold, Italic, Jump };
    struct Open {
        Mark mark;
        int line;
    };

    static const char *markText(Mark mark)
    {
        switch (mark) {
        case Mark::Bold: return "**";
        case Mark::Italic: return "__";
        case Mark::Jump: return "[[";
        }
        return "";
    }

    // Near the end of the text compare() takes the single byte left, which never equals a
    // two-character marker.
    bool startsWith(const char *marker) const { return m_text.compare(m_at, 2, marker) == 0; }

    bool isOpen(Mark mark) const
    {
        return std::any_of(m_open.begin(), m_open.end(),
                           [mark](const Open &o) { return o.mark == mark; });
    }

    // Ends the current run with the marks open at this moment, so it has to be called before
    // m_open or m_jumpHash changes; otherwise text already read would take on the new style or
    // target.
    void flush()
    {
        if (m_run.empty())
            return;
        TextRun run{m_run, isOpen(Mark::Bold), isOpen(Mark::Italic), std::nullopt};
        if (isOpen(Mark::Jump)) {
            run.jump = m_jumpHash;
            m_jumpHasText = true;
        }
        m_run.clear();
        auto &runs = m_paragraph.runs;
        // Neighbours with the same style and target are joined: `a****b` opens and closes bold
        // around nothing and still gives one run "ab".
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().italic == run.italic &&
            runs.back().jump == run.jump) {
            runs.back().text += run.text;
        } else {
            runs.push_back(std::move(run));
        }
    }

    // Closing must match the innermost open mark, so that markup nests.
    void close(Mark mark, int line)
    {
        // Callers check isOpen(mark) first, so m_open is not empty here. In `**a __b**` the
        // innermost mark is the italic one, and the second ** is refused.
        if (m_open.back().mark != mark)
            throw SourceError(line, std::string(markText(mark)) + " closes inside " +
                                        markText(m_open.back().mark) + " opened at line " +
                                        std::to_string(m_open.back().line));
        flush();
        m_open.pop_back();
    }

    void toggle(Mark mark, int line)
    {
        m_at += 2;
        // The same marker opens and closes, so a mark never nests in itself.
        if (isOpen(mark)) {
            close(mark, line);
        } else {
            flush();
            m_open.push_back({mark, line});
        }
    }

    void openJump(int line)
    {
        if (isOpen(Mark::Jump))
            throw SourceError(line, "[[ inside a jump");
        m_at += 2;
        const std::size_t bar = m_text.find('|', m_at);
        const std::size_t end = m_text.find("]]", m_at);
        // The bar must come before the next "]]": in `[[a]] b|c` the bar belongs to later text,
        // and taking it would make "a]] b" the name.
        if (bar == std::string::npos || (end != std::string::npos && end < bar))
            throw SourceError(line, "a jump needs [[name|text]]");
        const std::string name = m_text.substr(m_at, bar - m_at);
        if (!isContextName(name))
            throw SourceError(line, "invalid context name '" + name + "' in a jump");
        // Text before the jump must leave as a run while m_open has no jump in it, or it would
        // become part of the hotspot.
        flush();
        m_jumps.push_back({name, line});
        m_jumpHash = contextHash(name);
        m_jumpHasText = false;
        m_open.push_back({Mark::Jump, line});
        m_at = bar + 1;
    }

    void closeJump(int line)
    {
        if (!isOpen(Mark::Jump))
            throw SourceError(line, "]] without [[");
        m_at += 2;
        // close() flushes the last piece of jump text, which may be what sets m_jumpHasText, so
        // the test for an empty jump has to follow it.
        close(Mark::Jump, line);
        if (!m_jumpHasText)
            throw SourceError(line, "a jump with no text");
    }

    const std::string &m_text;
    const std::vector<int> &m_lines;
    std::vector<JumpUse> &m_jumps;
    std::size_t m_at = 0;
    std::string m_run;
    std::vector<Open> m_open;
    std::uint32_t m_jumpHash = 0;
    bool m_jumpHasText = false;
    Paragraph m_paragraph;
};

class SourceParser
{
public:
    HelpDocument parse(const std::string &source)
    {
        int lineNumber = 0;
        std::size_t start = 0;
        while (start <= source.size()) {
            std::size_t end = source.find('\n', start);
            if (end == std::string::npos)
                end = source.size();
            ++lineNumber;
            readLine(trim(source.substr(start, end - start)), lineNumber);
            start = end + 1;
        }
        // The last paragraph may have no blank line after it. It must be parsed before finish(),
        // which checks the jumps collected so far.
        flushParagraph();
        finish(lineNumber);
        return std::move(m_doc);
    }

private:
    void readLine(const std::string &line, int number)
    {
        // Blank lines end a paragraph, but a line starting with '#' doesn't: the text before and
        // after it is joined. A text line that has to begin with '#' or '@' can escape it with a
        // backslash.
        if (line.empty()) {
            flushParagraph();
        } else if (line[0] == '#') {
            // a comment
        } else if (line[0] == '@') {
            // Pending text belongs to the topic before this directive, so it is flushed before
            // @topic can add a new one.
            flushParagraph();
            directive(line, number);
        } else {
            if (m_doc.topics.empty())
                throw SourceError(number, "text before the first @topic");
            m_pending.push_back({line, number});
        }
    }

    static std::string nextWord(const std::string &text, std::size_t &at)
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        return text.substr(begin, at - begin);
    }

    void directive(const std::string &line, int number)
    {
        std::size_t at = 0;
        const std::string word = nextWord(line, at);
        const std::string rest = trim(line.substr(at));
        if (word == "@title") {
            if (!m_doc.topics.empty())
                throw SourceError(number, "@title after the first @topic");
            // Lines count from 1, so 0 in m_titleLine and m_contentsLine means the directive
            // hasn't been seen.
            if (m_titleLine)
                throw SourceError(number, "second @title (first at line " +
                                              std::to_string(m_titleLine) + ")");
            if (rest.empty())
                throw SourceError(number, "@title needs a text");
            m_doc.title = toCp1251Text(rest, number);
            m_titleLine = number;
        } else if (word == "@contents") {
            if (m_contentsLine)
                throw SourceError(number, "second @contents (first at line " +
                                              std::to_string(m_contentsLine) + ")");
            if (!isContextName(rest))
                throw SourceError(number, "@contents needs a context name");
            // The name is resolved in finish(), as its topic may come later.
            m_contents = rest;
            m_contentsLine = number;
        } else if (word == "@topic") {
            topic(rest, number);
        } else {
            throw SourceError(number, "unknown directive " + word);
        }
    }

    void topic(const std::string &arguments, int number)
    {
        std::size_t at = 0;
        Topic topic;
        topic.name = nextWord(arguments, at);
        const std::string contextNumber = nextWord(arguments, at);
        const std::string title = trim(arguments.substr(at));
        // Missing words come back empty from nextWord(), so a missing name or number also leaves
        // the title empty and is caught here.
        if (title.empty())
            throw SourceError(number, "@topic needs <name> <number> <title>");
        if (!isContextName(topic.name))
            throw SourceError(number, "invalid context name '" + topic.name + "'");
        // Names are compared without regard to ASCII case: "Intro" and "intro" are duplicates, and
        // a jump may use either spelling.
        const std::string key = lowerAscii(topic.name);
        if (const auto found = m_names.find(key); found != m_names.end())
            throw SourceError(number, "duplicate topic name '" + topic.name + "' (first at line " +
                                          std::to_string(found->second.line) + ")");
        const std::uint32_t hash = contextHash(topic.name);
        // Runs refer to their target by hash alone, so two topics sharing one could not be told
        // apart.
        if (const auto found = m_hashes.find(hash); found != m_hashes.end())
            throw SourceError(number, "context name '" + topic.name + "' has the same hash as '" +
                                          found->second + "'");
        if (contextNumber != "-") {
            // At most ten digits keeps stoull within 64 bits; 4294967296 passes this test and is
            // refused by the range check below. Numbers are compared by value, so "7" and "007"
            // clash.
            const bool digits = !contextNumber.empty() && contextNumber.size() <= 10 &&
                                std::all_of(contextNumber.begin(), contextNumber.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
            const unsigned long long value = digits ? std::stoull(contextNumber) : 0;
            if (!digits || value > 0xFFFFFFFFull)
                throw SourceError(number, "context number '" + contextNumber +
                                              "' is not a number from 0 to 4294967295 or -");
            if (const auto found = m_numbers.find(std::uint32_t(value)); found != m_numbers.end())
                throw SourceError(number, "duplicate context number " + contextNumber +
                                              " (first at line " + std::to_string(found->second) +
                                              ")");
            m_numbers[std::uint32_t(value)] = number;
            topic.number = std::uint32_t(value);
        }
        topic.title = toCp1251Text(title, number);
        // Measured after conversion, when each character is one byte, so the limit counts
        // characters and not UTF-8 bytes.
        if (topic.title.size() > maxTitleLength)
            throw SourceError(number, "title longer than " + std::to_string(maxTitleLength) +
                                          " characters");
        // The size before push_back is the new topic's index. The name must also be copied into
        // m_hashes before the topic is moved away.
        m_names[key] = {m_doc.topics.size(), number};
        m_hashes[hash] = topic.name;
        m_doc.topics.push_back(std::move(topic));
        if (!m_firstTopicLine)
            m_firstTopicLine = number;
    }

    void flushParagraph()
    {
        if (m_pending.empty())
            return;
        std::string text;
        std::vector<int> lines;
        for (const auto &[line, number] : m_pending) {
            if (!text.empty()) {
                text += ' ';
                lines.push_back(number);
            }
            text += line;
            lines.insert(lines.end(), line.size(), number);
        }
        m_pending.clear();
        Paragraph paragraph = InlineParser(text, lines, m_jumps).parse();
        paragraph.line = lines.front();
        // Markup around nothing, such as a lone `****`, yields no runs, and such a paragraph is
        // dropped. A topic exists here because readLine() refuses text before the first one.
        if (!paragraph.runs.empty())
            m_doc.topics.back().paragraphs.push_back(std::move(paragraph));
    }

    void finish(int lastLine)
    {
        if (m_doc.topics.empty())
            throw SourceError(lastLine, "no @topic");
        // Since @title is refused after a topic, a missing title is reported at the first @topic,
        // the place it should have preceded.
        if (!m_titleLine)
            throw SourceError(m_firstTopicLine, "no @title before the first @topic");
        for (const JumpUse &jump : m_jumps)
            if (!m_names.count(lowerAscii(jump.name)))
                throw SourceError(jump.line, "jump to unknown topic '" + jump.name + "'");
        if (m_contentsLine) {
            const auto found = m_names.find(lowerAscii(m_contents));
            if (found == m_names.end())
                throw SourceError(m_contentsLine,
                                  "@contents names unknown topic '" + m_contents + "'");
            m_doc.contentsTopic = found->second.index;
        }
    }

    struct NameUse {
        std::size_t index;
        int line;
    };

    HelpDocument m_doc;
    // Trimmed lines of the paragraph being read, each with its line number.
    std::vector<std::pair<std::string, int>> m_pending;
    std::vector<JumpUse> m_jumps;
    std::map<std::string, NameUse> m_names; // lower-case name
    std::map<std::uint32_t, std::string> m_hashes;
    // Context number to the line of the topic that took it; topics given "-" are not entered.
    std::map<std::uint32_t, int> m_numbers;
    std::string m_contents;
    int m_titleLine = 0;
    int m_contentsLine = 0;
    int m_firstTopicLine = 0;
};

} // namespace

HelpDocument parseHelpSource(const std::string &source)
{
    // A new parser for each call, so no names or lines carry over from one source to the next.
    return SourceParser().parse(source);
}

} // namespace hlpc
