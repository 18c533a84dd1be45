/*
 * Reads |SYSTEM, whose version number decides both its own layout and, through topicBlockSize, the
 * block size used for |TOPIC.
 */
#include "help/winhelp/system_file.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"

namespace winhelp {

using namespace winhelp_format;

int SystemInfo::topicBlockSize() const
{
    // Up to minor version 16 the flags have no say in the block size.
    if (minor <= 16)
        return SmallTopicBlockSize;
    return (flags & SystemFlagLz77Blocks2k) ? SmallTopicBlockSize : TopicBlockSize;
}

SystemInfo readSystem(QByteArrayView file)
{
    ByteReader r(file, QLatin1String(SystemFileName));
    if (r.u16() != SystemMagic)
        throwDamaged(QStringLiteral("неверная метка |SYSTEM"));
    SystemInfo info;
    info.minor = r.u16();
    r.skip(2 + 4); // major, date
    info.flags = r.u16();
    if (info.minor < Minor30)
        throwDamaged(QStringLiteral("неизвестная версия файла справки (%1)").arg(info.minor));
    // In these versions a bare title follows the header; later ones hold a list of typed records.
    if (info.minor <= 16) {
        info.title = r.cString(false).toByteArray();
        return info;
    }
    while (!r.atEnd()) {
        const quint16 type = r.u16();
        const quint16 size = r.u16();
        // A reader limited to one record keeps a bad record from running into the next. The outer
        // reader has already moved past it, so unknown types and unread bytes are skipped.
        ByteReader data(r.bytes(size), QStringLiteral("запись |SYSTEM"));
        switch (type) {
        case SystemTitleRecord: info.title = data.cString(false).toByteArray(); break;
        case SystemContentsRecord: info.contents = data.u32(); break;
        case SystemLcidRecord: info.lcid = data.u16(); break;
        case SystemCharsetRecord: info.charset = data.u8(); break;
        case SystemDefaultFontRecord:
            if (info.minor >= Minor40) {
                data.skip(1); // height
                info.defaultFontCharset = data.u8();
            }
            break;
        default: break;
        }
    }
    return info;
}

} // namespace winhelp
