/*
 * Reduces each font descriptor to bold, italic and a character set. The offset of the face names
 * tells which descriptor layout the file uses. Old descriptors name a face, whose suffix may imply
 * the character set; newer ones carry the set themselves. The result keeps descriptor order, so a
 * font number can index it.
 */
#include "help/winhelp/font_table.h"

#include "help/winhelp/byte_reader.h"
#include "help/winhelp/format.h"

namespace winhelp {

using namespace winhelp_format;

namespace {
constexpr int OldDescriptorSize = 11;
// Both newer kinds are 42 bytes and end in a LOGFONT-like tail: weight,
// italic, underline, strike-out, character set ...
constexpr int NewDescriptorSize = 42;
constexpr int FirstNewerLayout = 12;
constexpr int MediaViewLayout = 16;
constexpr int BoldWeight = 600;
constexpr int DefaultCharset = 1;

// Before fonts carried a character set, the face name said it: "Arial Cyr",
// "Times New Roman CE" ...
std::optional<int> charsetOfFace(QByteArrayView face)
{
    static const std::pair<const char *, int> suffixes[] = {
        {" Cyr", 204}, {" CE", 238}, {" Greek", 161}, {" Tur", 162}, {" Baltic", 186},
    };
    for (const auto &[suffix, charset] : suffixes)
        if (face.endsWith(suffix))
            return charset;
    return std::nullopt;
}

// weightAt counts from the descriptor's start. The eight bytes read from there end at 36 or 38,
// inside the 42.
FontLook newerLook(ByteReader &d, int weightAt)
{
    FontLook look;
    d.seek(weightAt);
    look.bold = d.i16() >= BoldWeight;
    d.skip(2);
    look.italic = d.u8() != 0;
    d.skip(2); // underline, strike-out
    const int charset = d.u8();
    // The default set says nothing about the encoding, so charset stays empty; 0 is a real set and
    // is stored.
    if (charset != DefaultCharset)
        look.charset = charset;
    return look;
}
} // namespace

QList<FontLook> readFonts(QByteArrayView file)
{
    ByteReader r(file, QLatin1String(FontFileName));
    const int faceCount = r.u16();
    const int count = r.u16();
    const int facenamesAt = r.u16();
    const int descriptorsAt = r.u16();
    const bool newer = facenamesAt >= FirstNewerLayout;
    const int size = newer ? NewDescriptorSize : OldDescriptorSize;
    QList<std::optional<int>> faceCharsets;
    if (faceCount > 0 && descriptorsAt > facenamesAt) {
        // The name slots share the space before the descriptors equally: 3 faces between offsets 8
        // and 68 get 20 bytes each.
        const int faceSize = (descriptorsAt - facenamesAt) / faceCount;
        r.seek(facenamesAt);
        for (int i = 0; i < faceCount; ++i) {
            ByteReader face(r.bytes(faceSize), QLatin1String(FontFileName));
            // A name that fills its whole slot has no NUL, so none is required.
            faceCharsets.append(charsetOfFace(face.cString(false)));
        }
    }
    r.seek(descriptorsAt);
    // Taking all descriptors at once checks count against the file before memory is reserved for
    // it.
    ByteReader all(r.bytes(qint64(count) * size), QLatin1String(FontFileName));
    QList<FontLook> fonts;
    fonts.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A reader per descriptor lets the code below stop partway without shifting the next one.
        ByteReader d(all.bytes(size), QLatin1String(FontFileName));
        if (!newer) {
            const quint8 attributes = d.u8();
            d.skip(2); // size, family
            const quint16 face = d.u16();
            // value() gives an empty character set for a face number outside the table.
            fonts.append({(attributes & FontBold) != 0, (attributes & FontItalic) != 0,
                          faceCharsets.value(face)});
        } else {
            fonts.append(newerLook(d, facenamesAt >= MediaViewLayout ? 28 : 30));
        }
    }
    return fonts;
}

} // namespace winhelp
