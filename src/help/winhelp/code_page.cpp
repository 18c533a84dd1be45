/*
 * Picks the text encoding's name in order of preference: the character set, then the locale's
 * language, then windows-1252. Both lookups return nothing for a value they do not list, which
 * lets the next source decide.
 */
#include "help/winhelp/code_page.h"

namespace winhelp {

namespace {
std::optional<QByteArray> fromCharset(int charset)
{
    switch (charset) {
    case 0: return QByteArray("windows-1252");
    case 128: return QByteArray("Shift_JIS");
    case 129: return QByteArray("windows-949");
    case 134: return QByteArray("GBK");
    case 136: return QByteArray("Big5");
    case 161: return QByteArray("windows-1253");
    case 162: return QByteArray("windows-1254");
    case 163: return QByteArray("windows-1258");
    case 177: return QByteArray("windows-1255");
    case 178: return QByteArray("windows-1256");
    case 186: return QByteArray("windows-1257");
    case 204: return QByteArray("windows-1251");
    case 222: return QByteArray("windows-874");
    case 238: return QByteArray("windows-1250");
    default: return std::nullopt;
    }
}

// The low ten bits of a locale id are the language and the bits above them the sublanguage: 0x0419
// splits into language 0x19 and sublanguage 1, which gives windows-1251.
std::optional<QByteArray> fromLcid(quint16 lcid)
{
    const int language = lcid & 0x3FF;
    const int sublanguage = lcid >> 10;
    switch (language) {
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x2F: // Macedonian
        return QByteArray("windows-1251");
    case 0x1A: // Croatian, Serbian (Cyrillic from sublanguage 3)
        return QByteArray(sublanguage >= 3 ? "windows-1251" : "windows-1250");
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1B: // Slovak
    case 0x1C: // Albanian
    case 0x24: // Slovenian
        return QByteArray("windows-1250");
    case 0x08: return QByteArray("windows-1253");
    case 0x1F: return QByteArray("windows-1254");
    case 0x0D: return QByteArray("windows-1255");
    case 0x01: return QByteArray("windows-1256");
    case 0x25: // Estonian
    case 0x26: // Latvian
    case 0x27: // Lithuanian
        return QByteArray("windows-1257");
    case 0x2A: return QByteArray("windows-1258");
    case 0x1E: return QByteArray("windows-874");
    case 0x11: return QByteArray("Shift_JIS");
    case 0x12: return QByteArray("windows-949");
    // Chinese needs the sublanguage to tell simplified from traditional script: 0x0804 has
    // sublanguage 2 and gives GBK, 0x0404 has 1 and gives Big5.
    case 0x04: return QByteArray(sublanguage == 2 || sublanguage == 4 ? "GBK" : "Big5");
    default: return std::nullopt;
    }
}
} // namespace

QByteArray codePageFor(std::optional<int> charset, std::optional<quint16> lcid)
{
    // A listed character set wins over the locale, even 0: with locale 0x0419 it still gives
    // windows-1252. An unlisted one, such as 2, falls through, and the same locale then gives
    // windows-1251.
    if (charset)
        if (auto page = fromCharset(*charset))
            return *page;
    if (lcid)
        if (auto page = fromLcid(*lcid))
            return *page;
    return QByteArrayLiteral("windows-1252");
}

} // namespace winhelp
