#pragma once

#include "help/winhelp/phrases.h"
#include "help/winhelp/system_file.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace winhelp {

// One TOPICLINK of |TOPIC with its data ready to read.
struct TopicLink {
    int block = 0; // the topic block the link starts in
    quint8 type = 0;
    QByteArray linkData1; // behind the link's own fields
    QByteArray linkData2; // phrases expanded
    bool last = false;
};

// |TOPIC as a chain of TOPICLINKs over its decompressed topic blocks. A link
// may run on from the end of one block's data into the start of the next.
class TopicStream
{
public:
    TopicStream(QByteArrayView file, const SystemInfo &system, const PhraseTable &phrases);

    int blockCount() const { return int(m_blocks.size()); }
    void forEachLink(const std::function<void(const TopicLink &)> &visit) const;

private:
    struct Place {
        int block;
        qsizetype offset;
    };
    Place placeOf(quint32 position) const;
    QByteArray read(Place place, qint64 length) const;

    QList<QByteArray> m_blocks;
    qint64 m_totalSize = 0;
    int m_blockSize;
    int m_decompressSize;
    bool m_before31;
    const PhraseTable &m_phrases;
};

} // namespace winhelp
