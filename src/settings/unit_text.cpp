/*
 * Converts a unit between text and three single-byte character codes, with 0 filling unused
 * places. Both directions use one code page and raise AppError when Qt has no converter for it.
 */
#include "settings/unit_text.h"

#include "core/app_error.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr const char *CodePage = "windows-1251";

void requireValid(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw AppError(QStringLiteral("No converter for %1").arg(QLatin1String(CodePage)));
}

} // namespace

UnitCodes unitCharCodes(const QString &unit)
{
    UnitCodes codes{0, 0, 0};
    // Counting by code point makes a character outside the basic plane one entry, not two
    // surrogates.
    const QList<uint> characters = unit.toUcs4();
    for (qsizetype i = 0; i < characters.size() && i < qsizetype(codes.size()); ++i) {
        const char32_t c = characters[i];
        // A fresh encoder for each: its error flag survives resetState().
        QStringEncoder encoder(CodePage);
        requireValid(encoder);
        const QByteArray byte = encoder.encode(QStringView(QString::fromUcs4(&c, 1)));
        // For example, мВ is stored as 236, 194 and 0.
        codes[std::size_t(i)] =
            (encoder.hasError() || byte.size() != 1) ? int32_t('?') : int32_t(uchar(byte[0]));
    }
    return codes;
}

QString unitTextFromCodes(const UnitCodes &codes)
{
    QByteArray bytes;
    for (int32_t code : codes) {
        // The low byte decides, so 0x1EC reads as 0xEC and 0x100 ends the text.
        const char byte = char(code & 0xFF);
        if (byte == '\0')
            break;
        bytes.append(byte);
    }
    QStringDecoder decoder(CodePage);
    requireValid(decoder);
    return decoder.decode(bytes);
}
