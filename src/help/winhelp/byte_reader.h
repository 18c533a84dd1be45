#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace winhelp {

// Throws HelpFileError with "Файл справки повреждён: <detail>".
[[noreturn]] void throwDamaged(const QString &detail);

// Little-endian reads over one structure of the file; every read is checked
// against the structure's end, and a read past it names the structure.
class ByteReader
{
public:
    ByteReader(QByteArrayView data, QString what) : m_data(data), m_what(std::move(what)) {}

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    QByteArrayView data() const { return m_data; }

    void seek(qint64 pos);
    void skip(qint64 count);
    quint8 u8();
    quint16 u16();
    qint16 i16() { return qint16(u16()); }
    quint32 u32();
    qint32 i32() { return qint32(u32()); }
    QByteArrayView bytes(qint64 count);
    // Up to the next NUL (which is consumed); without a NUL, to the end if
    // allowed, else a fault.
    QByteArrayView cString(bool nulRequired = true);

    // The variable-length numbers of topic records.
    quint16 compressedU16();
    qint16 compressedI16();
    quint32 compressedU32();
    qint32 compressedI32();

    [[noreturn]] void failPastEnd() const;

private:
    void need(qint64 count) const;

    QByteArrayView m_data;
    QString m_what;
    qsizetype m_pos = 0;
};

} // namespace winhelp
