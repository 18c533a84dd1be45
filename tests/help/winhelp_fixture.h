#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <optional>

// A small writer of help files for the reader's tests, independent of the
// reader's code: the layout the help compilers produce, with the features a
// case asks for.
namespace winhelpfixture {

enum Font { Plain = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

struct Run {
    Run(QByteArray text, Font font = Plain, std::optional<quint32> jump = std::nullopt)
        : text(std::move(text)), font(font), jump(jump)
    {
    }
    QByteArray text; // code page 1251
    Font font = Plain;
    std::optional<quint32> jump; // context hash
};
struct Paragraph {
    QList<Run> runs;
};
struct Topic {
    QByteArray name;
    std::optional<quint32> number;
    QByteArray title;
    QList<Paragraph> paragraphs;
    bool asTable = false; // one table record, a cell per paragraph
};

enum class Phrases { None, Old, Hall };

struct Options {
    int minor = 21;
    bool lz77 = false;
    bool smallBlocks = false; // 2k topic blocks (with LZ77)
    Phrases phrases = Phrases::None;
    bool newerFonts = false; // 42-byte descriptors carrying the character set
    int contextPageSize = 2048;
    QByteArray title = "Test";
    std::optional<QByteArray> contents; // context name
};

struct Built {
    QByteArray bytes;
    QMap<QByteArray, qsizetype> fileStart; // content start of each internal file
    qsizetype directoryStart = 0;          // the directory's content start
};

Built build(const Options &options, const QList<Topic> &topics);

// Literal-and-reference LZ77 as the help compilers write it.
QByteArray compressLz77(const QByteArray &data);
quint32 hash(const QByteArray &name);

} // namespace winhelpfixture
