/*
 * Converts the settings record to and from its fixed binary layout. Both directions run the same
 * template over the fields, with Writer or Reader as the stream, so the order of its statements is
 * the file format. Encoding pads the result to Size; decoding first cuts or pads its input to
 * Size.
 */
#include "settings/settings_record.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// One walk over the fields in file order serves both directions.
template <class Stream, class Record> void fields(Stream &s, Record &r)
{
    // Moving a statement in this function shifts the fields after it, and existing files would
    // then be read wrongly.
    for (auto &line : r.Scale)
        s &line.UpperVolts &line.LowerVolts &line.UpperValue &line.LowerValue;
    for (auto &v : r.AlarmMin)
        s &v;
    for (auto &v : r.AlarmMax)
        s &v;
    for (auto &v : r.TriggerVolts)
        s &v;
    for (auto &v : r.ReleaseVolts)
        s &v;
    for (auto &unit : r.UnitChar)
        for (auto &c : unit)
            s &c;
    s &r.StepPixels &r.PollSpeed &r.GridLineCount &r.FullScale;
    for (auto &v : r.ChannelColor)
        s &v;
    s &r.GridColor &r.BackColor;
    for (auto &v : r.OffsetStep)
        s &v;
    for (auto &v : r.AlarmEnabled)
        s &v;
    for (auto &v : r.AlarmTonePos)
        s &v;
    for (auto &v : r.OutputChannel)
        s &v;
    s &r.DetailRecording;
}

struct Writer {
    QDataStream out;
    explicit Writer(QByteArray *bytes) : out(bytes, QIODevice::WriteOnly)
    {
        // QDataStream is big-endian unless told otherwise.
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    template <class T> Writer &operator&(const T &v)
    {
        out << v;
        return *this;
    }
};

struct Reader {
    QDataStream in;
    explicit Reader(const QByteArray &bytes) : in(bytes)
    {
        in.setByteOrder(QDataStream::LittleEndian);
        in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    template <class T> Reader &operator&(T &v)
    {
        in >> v;
        return *this;
    }
};

} // namespace

QByteArray SettingsRecord::encode() const
{
    QByteArray bytes;
    Writer w(&bytes);
    fields(w, *this);
    // The fields take 532 bytes, the last one being bytes 528 to 531, so 4 zeros are added.
    bytes.append(QByteArray(Size - bytes.size(), '\0')); // the padding
    return bytes;
}

SettingsRecord SettingsRecord::decode(const QByteArray &bytes)
{
    QByteArray full = bytes.left(Size);
    // A file cut at 398 bytes still gives StepPixels its two low bytes, from 396 and 397; later
    // fields become 0.
    full.append(QByteArray(Size - full.size(), '\0'));
    SettingsRecord r;
    Reader rd(full);
    fields(rd, r);
    return r;
}
