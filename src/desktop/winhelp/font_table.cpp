/*
 * Reads bold, italic and character set from each descriptor of a font table. The header's face
 * name offset picks the layout: below 12 the 11-byte kind with attribute bits, otherwise the
 * 42-byte kind, which newerLook() reads by position.
 */
#include "desktop/winhelp/font_table.h"

#include "desktop/winhelp/byte_reader.h"

namespace winhelp {

namespace {
constexpr int OldDescriptorSize = 11;
// Both newer kinds are 42 bytes and end in a LOGFONT-like tail: weight,
// italic, underline, strike-out, character set ...
constexpr int NewDescriptorSize = 42;
constexpr int FirstNewerLayout = 12;
constexpr int MediaViewLayout = 16;
constexpr int BoldWeight = 600;
constexpr int DefaultCharset = 1;

// weightAt counts from the descriptor's start: with 28, italic is read at 32 and the character set
// at 35; with 30, at 34 and 37.
FontLook newerLook(ByteReader &d, int weightAt)
{
    FontLook look;
    d.seek(weightAt);
    look.bold = d.i16() >= BoldWeight;
    d.skip(2);
    look.italic = d.u8() != 0;
    d.skip(2); // underline, strike-out
    const int charset = d.u8();
    if (charset != DefaultCharset)
        look.charset = charset;
    return look;
}
} // namespace

QList<FontLook> readFonts(QByteArrayView file)
{
    ByteReader r(file, QStringLiteral("|FONT"));
    r.skip(2); // face names
    const int count = r.u16();
    const int facenamesAt = r.u16();
    const int descriptorsAt = r.u16();
    const bool newer = facenamesAt >= FirstNewerLayout;
    const int size = newer ? NewDescriptorSize : OldDescriptorSize;
    r.seek(descriptorsAt);
    ByteReader all(r.bytes(qint64(count) * size), QStringLiteral("|FONT"));
    QList<FontLook> fonts;
    fonts.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A reader per descriptor makes seeks count from its start, and bytes left unread don't
        // shift the next one.
        ByteReader d(all.bytes(size), QStringLiteral("|FONT"));
        if (!newer) {
            const quint8 attributes = d.u8();
            fonts.append({(attributes & 0x01) != 0, (attributes & 0x02) != 0, std::nullopt});
        } else {
            fonts.append(newerLook(d, facenamesAt >= MediaViewLayout ? 28 : 30));
        }
    }
    return fonts;
}

} // namespace winhelp
