#include "help/winhelp/system_file.h"

#include "help/winhelp/byte_reader.h"

namespace winhelp {

namespace {
constexpr quint16 SystemMagic = 0x036C;
enum RecordType : quint16 {
    TitleRecord = 1,
    ContentsRecord = 3,
    LcidRecord = 9,
    CharsetRecord = 11,
    DefaultFontRecord = 12,
};
} // namespace

int SystemInfo::topicBlockSize() const
{
    if (minor <= 16)
        return 2048;
    return (flags & 0x08) ? 2048 : 4096;
}

SystemInfo readSystem(QByteArrayView file)
{
    ByteReader r(file, QStringLiteral("|SYSTEM"));
    if (r.u16() != SystemMagic)
        throwDamaged(QStringLiteral("неверная метка |SYSTEM"));
    SystemInfo info;
    info.minor = r.u16();
    r.skip(2 + 4); // major, date
    info.flags = r.u16();
    if (info.minor < 15)
        throwDamaged(QStringLiteral("неизвестная версия файла справки (%1)").arg(info.minor));
    if (info.minor <= 16) {
        info.title = r.cString(false).toByteArray();
        return info;
    }
    while (!r.atEnd()) {
        const quint16 type = r.u16();
        const quint16 size = r.u16();
        ByteReader data(r.bytes(size), QStringLiteral("запись |SYSTEM"));
        switch (type) {
        case TitleRecord: info.title = data.cString(false).toByteArray(); break;
        case ContentsRecord: info.contents = data.u32(); break;
        case LcidRecord: info.lcid = data.u16(); break;
        case CharsetRecord: info.charset = data.u8(); break;
        case DefaultFontRecord:
            if (info.minor >= 33) {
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
