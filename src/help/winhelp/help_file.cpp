/*
 * Turns the bytes of a help file into decoded topics and answers lookups by context name, hash or
 * number. Loading goes in a fixed order: the directory of internal files, then |SYSTEM, fonts and
 * phrases, which reading |TOPIC depends on, and after it the context maps, whose offsets become
 * topic indexes only once the topic starts are known. Text stays as raw bytes until the code page
 * has been chosen from |SYSTEM and the fonts. The lookup tables hold indexes into the topic list,
 * so that list has to keep the order in which the topics were read.
 */
#include "help/winhelp/help_file.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/code_page.h"
#include "help/winhelp/context_maps.h"
#include "help/winhelp/font_table.h"
#include "help/winhelp/format.h"
#include "help/winhelp/internal_files.h"
#include "help/winhelp/phrases.h"
#include "help/winhelp/system_file.h"
#include "help/winhelp/topic_records.h"
#include "help/winhelp/topic_stream.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace winhelp {

using namespace winhelp_format;

namespace {
// Far above any help file; keeps a wrong path from filling the memory.
constexpr qint64 MaxFileSize = qint64(512) << 20;

// The old phrase file wins if it is present; the Hall form needs both of its files. With neither,
// the result is an empty table, which is no fault in itself: PhraseTable::expand throws only if
// some text turns out to need phrases.
PhraseTable readPhrases(const InternalFiles &files, const SystemInfo &system)
{
    if (const auto phrases = files.find(PhrasesFileName))
        return PhraseTable::fromPhrases(*phrases, !system.before31() && system.minor > 16);
    const auto index = files.find(PhraseIndexFileName);
    const auto image = files.find(PhraseImageFileName);
    if (index && image)
        return PhraseTable::fromHall(*index, *image);
    return {};
}

// The character set that the file's text is in: |SYSTEM says so in 4.0
// files, the fonts say so in newer descriptors, else the default font or
// the language.
QByteArray textCodePage(const SystemInfo &system, const QList<FontLook> &fonts)
{
    // A charset of 1 in |SYSTEM counts as no answer, so the search goes on to the fonts and then
    // to the default font. If nothing sets a charset, codePageFor gets an empty one and has only
    // the language to go by.
    constexpr int DefaultCharset = 1;
    std::optional<int> charset;
    if (system.charset && *system.charset != DefaultCharset)
        charset = system.charset;
    for (qsizetype i = 0; !charset && i < fonts.size(); ++i)
        charset = fonts[i].charset;
    if (!charset && system.defaultFontCharset && *system.defaultFontCharset != DefaultCharset)
        charset = system.defaultFontCharset;
    return codePageFor(charset, system.lcid);
}

// Qt may be built without a given code page, so validity is tested at each step. Latin-1 is built
// into Qt and ends the chain, so the caller gets a working decoder.
QStringDecoder decoderFor(const QByteArray &codePage)
{
    QStringDecoder decoder(codePage.constData());
    if (decoder.isValid())
        return decoder;
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western;
    return QStringDecoder(QStringDecoder::Latin1);
}

// Topics by the TOPICOFFSET that points at or into them.
class TopicOffsets
{
public:
    TopicOffsets(const QList<RawTopic> &topics, int blockCount) : m_blockCount(blockCount)
    {
        m_starts.reserve(topics.size());
        for (const RawTopic &topic : topics)
            m_starts.append(topic.offset);
    }

    // Both searches are binary and need the starts in ascending order. With starts 0, 50, 50 and
    // 120, offset 50 gives topic 1, the first of the equal pair, while 70 lies inside topic 2, the
    // last one that starts before it. An offset ahead of the first topic gives no topic; one in a
    // block past the end of |TOPIC throws.
    std::optional<int> topicAt(quint32 offset) const
    {
        if ((offset >> TopicOffsetBlockShift) >= quint32(m_blockCount))
            throwDamaged(QStringLiteral("ссылка на раздел за концом |TOPIC"));
        // A topic without text shares its offset with the next one: the
        // offset names the first of them.
        const auto exact = std::lower_bound(m_starts.cbegin(), m_starts.cend(), offset);
        if (exact != m_starts.cend() && *exact == offset)
            return int(exact - m_starts.cbegin());
        const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
        if (after == m_starts.cbegin())
            return std::nullopt;
        return int(after - m_starts.cbegin()) - 1;
    }

private:
    QList<quint32> m_starts;
    int m_blockCount;
};
} // namespace

HelpFile HelpFile::fromBytes(const QByteArray &bytes)
{
    const InternalFiles files(bytes);
    const SystemInfo system = readSystem(files.require(SystemFileName));
    QList<FontLook> fonts;
    if (const auto font = files.find(FontFileName))
        fonts = readFonts(*font);
    const PhraseTable phrases = readPhrases(files, system);

    const TopicStream stream(files.require(TopicFileName), system, phrases);
    TopicBuilder builder(fonts, system.before31());
    stream.forEachLink([&](const TopicLink &link) { builder.add(link); });
    QList<RawTopic> &raw = builder.topics();
    if (raw.isEmpty())
        throwDamaged(QStringLiteral("в файле нет ни одного раздела"));
    // Positions in raw serve as topic indexes from here on. They stay right for help.m_topics
    // because the loop below appends one topic for each raw one, in the same order.
    const TopicOffsets offsets(raw, stream.blockCount());

    HelpFile help;
    QHash<int, quint32> hashOfTopic; // for jumps stored as topic offsets
    // Files before 3.1 skip this whole block: both lookup tables stay empty and the contents topic
    // stays 0.
    if (!system.before31()) {
        if (const auto context = files.find(ContextFileName)) {
            for (const auto &[hash, offset] : readContextTree(*context)) {
                if (const auto topic = offsets.topicAt(offset)) {
                    help.m_topicByHash.insert(hash, *topic);
                    // Several context names may lead to one topic. The first hash met in the tree
                    // is kept for it, and any of them would do, since each leads back to the same
                    // topic through m_topicByHash.
                    if (!hashOfTopic.contains(*topic))
                        hashOfTopic.insert(*topic, hash);
                }
            }
        }
        if (const auto numbers = files.find(ContextMapFileName))
            for (const auto &[number, offset] : readContextNumbers(*numbers))
                if (const auto topic = offsets.topicAt(offset))
                    help.m_topicByNumber.insert(number, *topic);
        // Topic 0 stands in when the contents offset lies ahead of the first topic. It exists, as
        // a file without topics was refused above.
        if (system.contents)
            help.m_contentsTopic = offsets.topicAt(*system.contents).value_or(0);
    }

    QStringDecoder decode = decoderFor(textCodePage(system, fonts));
    help.m_title = decode(system.title);
    help.m_topics.reserve(raw.size());
    for (const RawTopic &source : raw) {
        Topic topic;
        topic.title = decode(source.title);
        topic.paragraphs.reserve(source.paragraphs.size());
        for (const RawParagraph &paragraph : source.paragraphs) {
            Paragraph out;
            for (const RawRun &run : paragraph.runs) {
                TextRun text{decode(run.text), run.bold, run.italic, std::nullopt};
                if (run.jump.kind == RawJump::Kind::Hash) {
                    text.jump = run.jump.value;
                } else if (run.jump.kind == RawJump::Kind::TopicOffset) {
                    // TextRun can hold only a hash, so a jump stored as an offset goes from offset
                    // to topic index to that topic's hash. If the target has no known hash, the
                    // run keeps its text and loses the jump.
                    if (const auto target = offsets.topicAt(run.jump.value))
                        if (hashOfTopic.contains(*target))
                            text.jump = hashOfTopic.value(*target);
                }
                // Runs that differed only in how their jump was stored.
                if (!out.runs.isEmpty() && out.runs.last().bold == text.bold &&
                    out.runs.last().italic == text.italic && out.runs.last().jump == text.jump)
                    out.runs.last().text += text.text;
                else
                    out.runs.append(text);
            }
            topic.paragraphs.append(out);
        }
        help.m_topics.append(topic);
    }
    return help;
}

HelpFile HelpFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw HelpFileError(QStringLiteral("Не удалось открыть файл справки %1: %2")
                                .arg(path, file.errorString())
                                .toStdString());
    // Checked before readAll, so that an oversized file is refused without being read. Exactly 512
    // MiB still passes.
    if (file.size() > MaxFileSize)
        throw HelpFileError(
            QStringLiteral("Файл справки %1 слишком велик").arg(path).toStdString());
    const QByteArray bytes = file.readAll();
    // readAll reports an error only by returning fewer bytes, so the length is compared to keep a
    // partly read file from being parsed.
    if (bytes.size() != file.size())
        throw HelpFileError(QStringLiteral("Не удалось прочитать файл справки %1: %2")
                                .arg(path, file.errorString())
                                .toStdString());
    return fromBytes(bytes);
}

QString HelpFile::title() const
{
    return m_title;
}

int HelpFile::topicCount() const
{
    return int(m_topics.size());
}

// The index must lie between 0 and topicCount() - 1; QList::at does no more than assert this in
// debug builds. The reference lives as long as this object's topic list.
const Topic &HelpFile::topic(int index) const
{
    return m_topics.at(index);
}

std::optional<int> HelpFile::topicForContextNumber(quint32 number) const
{
    const auto it = m_topicByNumber.constFind(number);
    return it == m_topicByNumber.constEnd() ? std::nullopt : std::optional<int>(*it);
}

std::optional<int> HelpFile::topicForContextName(const QString &name) const
{
    return topicForHash(contextHash(name));
}

std::optional<int> HelpFile::topicForHash(quint32 hash) const
{
    const auto it = m_topicByHash.constFind(hash);
    return it == m_topicByHash.constEnd() ? std::nullopt : std::optional<int>(*it);
}

int HelpFile::contentsTopic() const
{
    return m_contentsTopic;
}

// The hash is taken over bytes, so the name needs an encoding first. Names in plain ASCII give the
// same bytes, and so the same hash, whether or not Qt offers windows-1251.
quint32 HelpFile::contextHash(const QString &name)
{
    QStringEncoder encode("windows-1251");
    const QByteArray bytes = encode.isValid() ? QByteArray(encode(name)) : name.toLatin1();
    return hashContextName(bytes);
}

} // namespace winhelp
