#include "pictures/jpeg_decoder.h"

#include <QLocale>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's default error handler ends the process; this one jumps back.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

extern "C" void onWarning(j_common_ptr info, int level)
{
    // A corrupt stream only warns and is then read as grey; take it as the
    // error it is.
    if (level < 0 && info->err->num_warnings++ == 0)
        onError(info);
}

// The same bound Qt's own readers keep to (128 MB at four bytes a point): a
// few header bytes must not make us allocate gigabytes.
constexpr qint64 MaxPoints = 32 * 1024 * 1024;

// libjpeg speaks English; its text goes in parentheses after ours.
QString corruptJpeg(const char *libjpegText)
{
    return QStringLiteral("данные JPEG повреждены или неполны (%1)")
        .arg(QString::fromLocal8Bit(libjpegText));
}

QString tooLarge(unsigned width, unsigned height)
{
    return QStringLiteral("рисунок %1 × %2 точек слишком велик: показать можно не больше %3 точек")
        .arg(width)
        .arg(height)
        .arg(QLocale(QLocale::Russian).toString(MaxPoints));
}

// Adobe's CMYK is stored inverted; libjpeg hands it over as it is stored.
QRgb cmykToRgb(const JSAMPLE *p, bool inverted)
{
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return qRgb(c * k / 255, m * k / 255, y * k / 255);
}

} // namespace

QImage decodeJpeg(const QByteArray &bytes, QString *error)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onWarning;
    // What changes after setjmp lives on the heap behind volatile pointers:
    // the jump back must find it as it was left, and free it.
    QImage *volatile result = new QImage;
    QByteArray *volatile row = new QByteArray;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        delete result;
        delete row;
        if (error)
            *error = corruptJpeg(errors.message);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (qint64(info.image_width) * info.image_height > MaxPoints) {
        jpeg_destroy_decompress(&info);
        delete result;
        delete row;
        if (error)
            *error = tooLarge(info.image_width, info.image_height);
        return {};
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);

    *result = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (result->isNull()) {
        jpeg_destroy_decompress(&info);
        delete result;
        delete row;
        if (error)
            *error = QStringLiteral("не хватает памяти для рисунка %1 × %2 точек")
                         .arg(info.output_width)
                         .arg(info.output_height);
        return {};
    }
    row->resize(qsizetype(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        auto *line = reinterpret_cast<JSAMPLE *>(row->data());
        const int y = int(info.output_scanline);
        jpeg_read_scanlines(&info, &line, 1);
        auto *out = reinterpret_cast<QRgb *>(result->scanLine(y));
        for (unsigned x = 0; x < info.output_width; ++x) {
            const JSAMPLE *p = line + x * unsigned(info.output_components);
            out[x] = cmyk ? cmykToRgb(p, info.saw_Adobe_marker) : qRgb(p[0], p[1], p[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    QImage image = std::move(*result);
    delete result;
    delete row;
    return image;
}
