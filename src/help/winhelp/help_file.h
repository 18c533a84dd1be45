#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A reader of Windows help files (WinHelp 3.0, 3.1 and 4.0 ".hlp").
namespace winhelp {

// Thrown for any fault in a file; what() is a short Russian text for the user (UTF-8).
class HelpFileError : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    std::optional<quint32> jump; // hash of the target's context name (a jump within this file)
};
struct Paragraph {
    QList<TextRun> runs;
};
struct Topic {
    QString title;
    QList<Paragraph> paragraphs;
};

class HelpFile
{
public:
    static HelpFile fromBytes(const QByteArray &bytes);
    static HelpFile load(const QString &path);
    QString title() const;
    int topicCount() const;
    const Topic &topic(int index) const; // topics in file order, 0-based
    std::optional<int> topicForContextNumber(quint32 number) const;
    std::optional<int> topicForContextName(const QString &name) const;
    std::optional<int> topicForHash(quint32 hash) const;
    int contentsTopic() const;
    static quint32 contextHash(const QString &name);

private:
    QString m_title;
    QList<Topic> m_topics;
    QHash<quint32, int> m_topicByHash;
    QHash<quint32, int> m_topicByNumber;
    int m_contentsTopic = 0;
};

} // namespace winhelp
