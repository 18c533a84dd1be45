#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace winhelp {

// The phrase table of a phrase-compressed help file and the expansion of
// topic text that refers to it. Two forms: |Phrases (WinHelp 3.x) and
// Hall's |PhrIndex with |PhrImage (WinHelp 4.0).
class PhraseTable
{
public:
    enum class Kind { None, Old, Hall };

    PhraseTable() = default;
    // lz77Text: the phrase characters are LZ77-compressed (3.1 and later).
    static PhraseTable fromPhrases(QByteArrayView file, bool lz77Text);
    static PhraseTable fromHall(QByteArrayView index, QByteArrayView image);

    Kind kind() const { return m_kind; }
    qsizetype count() const { return m_offsets.isEmpty() ? 0 : m_offsets.size() - 1; }
    QByteArrayView phrase(qsizetype index) const;

    // The text of packed, which must expand to exactly expandedSize bytes.
    QByteArray expand(QByteArrayView packed, qsizetype expandedSize) const;

private:
    void checkOffsets(const char *what) const;
    QByteArray expandOld(QByteArrayView packed, qsizetype expandedSize) const;
    QByteArray expandHall(QByteArrayView packed, qsizetype expandedSize) const;

    Kind m_kind = Kind::None;
    QByteArray m_text;
    QList<quint32> m_offsets; // count + 1, into m_text
};

} // namespace winhelp
