/*
 * Two builders assemble a drawing record by record in a libuemf track and hand back the finished
 * file's bytes. The constructor opens the track and a handle table and appends the header, drawing
 * calls append records in painting order, and finish() closes the drawing, writes it to the path
 * and reads it back. Everything goes through add(), which gives the record's memory away. finish()
 * also frees the track and table, so it is called once and nothing may follow it.
 */
#pragma once

// Metafiles written by libuemf's own writer, for tests that need a WMF or EMF
// drawing a known shape.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdlib>

#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>

namespace metafiles {

// The bytes run red, green, blue, reserved, the reverse of how a QRgb reads in hex.
inline const U_COLORREF Red = {255, 0, 0, 0};
inline const U_COLORREF Blue = {0, 0, 255, 0};

// An unreadable file gives the same empty array as an empty one.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An EMF of w x h device pixels: ten pixels to the millimetre, so the frame
// in hundredths of a millimetre is ten times the pixels.
class EmfWriter
{
public:
    EmfWriter(const QString &path, int w, int h) : m_path(path)
    {
        emf_start(path.toLocal8Bit().constData(), 1 << 16, 1 << 16, &m_track);
        emf_htable_create(64, 64, &m_handles);
        // Bounds include their last pixel while the frame is a length: w = 120 gives a right bound
        // of 119 and a frame of 1200, that is 12 mm.
        const U_RECTL bounds{0, 0, w - 1, h - 1};
        const U_RECTL frame{0, 0, w * 10, h * 10};
        add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, U_SIZEL{1000, 1000},
                            U_SIZEL{100, 100}, 0));
    }
    // The final 1 makes libuemf free the record after copying it, so a caller must not keep or
    // free what it passes.
    void add(char *record) { emf_append(reinterpret_cast<U_ENHMETARECORD *>(record), m_track, 1); }
    void brush(U_COLORREF colour)
    {
        uint32_t ih = 0;
        // Creating the brush stores its table index in ih, which the select record needs, so the
        // order is fixed.
        add(createbrushindirect_set(&ih, m_handles, logbrush_set(U_BS_SOLID, colour, 0)));
        add(selectobject_set(ih, m_handles));
    }
    void pen(U_COLORREF colour, int width)
    {
        uint32_t ih = 0;
        add(createpen_set(&ih, m_handles, logpen_set(U_PS_SOLID, U_POINT{width, width}, colour)));
        add(selectobject_set(ih, m_handles));
    }
    void nullPen() { add(selectobject_set(U_NULL_PEN, m_handles)); }
    void font(int height)
    {
        uint16_t *face = U_Utf8ToUtf16le("DejaVu Sans", 0, nullptr);
        const U_LOGFONT lf = logfont_set(height, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_RUSSIAN_CHARSET,
                                         0, 0, U_DEFAULT_QUALITY, 0, face);
        // logfont_set has copied the name into the structure by now.
        free(face);
        uint32_t ih = 0;
        add(extcreatefontindirectw_set(&ih, m_handles, reinterpret_cast<const char *>(&lf),
                                       nullptr));
        add(selectobject_set(ih, m_handles));
    }
    void text(int x, int y, const char *utf8)
    {
        size_t n = 0;
        uint16_t *s = U_Utf8ToUtf16le(utf8, 0, &n);
        // One advance for each UTF-16 unit, worked out for a font height of 20 whatever font()
        // selected.
        uint32_t *dx = dx_set(-20, U_FW_NORMAL, uint32_t(n));
        char *t =
            emrtext_set(U_POINTL{x, y}, uint32_t(n), 2, s, U_ETO_NONE, U_RECTL{0, 0, -1, -1}, dx);
        add(U_EMREXTTEXTOUTW_set(U_RECTL{0, 0, -1, -1}, U_GM_COMPATIBLE, 1, 1,
                                 reinterpret_cast<PU_EMRTEXT>(t)));
        free(t);
        free(dx);
        free(s);
    }
    QByteArray finish()
    {
        add(U_EMREOF_set(0, nullptr, m_track));
        // The header's byte, record and handle totals are known only now; this fills them in and
        // closes the file, which must happen before readAll().
        emf_finish(m_track, m_handles);
        emf_free(&m_track);
        emf_htable_free(&m_handles);
        return readAll(m_path);
    }

private:
    QString m_path;
    EMFTRACK *m_track = nullptr;
    EMFHANDLES *m_handles = nullptr;
};

// A WMF with a placeable header of w x h units at 96 units to the inch, so
// one unit is one screen pixel.
class WmfWriter
{
public:
    WmfWriter(const QString &path, int w, int h) : m_path(path)
    {
        wmf_start(path.toLocal8Bit().constData(), 1 << 16, 1 << 16, &m_track);
        wmf_htable_create(64, 64, &m_handles);
        // The header takes inches: w = 120 gives 1.25, which at 96 units to the inch is 120 units
        // again.
        U_PAIRF *size = U_PAIRF_set(w / 96.0f, h / 96.0f);
        wmf_header_append(reinterpret_cast<U_METARECORD *>(U_WMRHEADER_set(size, 96)), m_track, 1);
        free(size);
    }
    void add(char *record) { wmf_append(reinterpret_cast<U_METARECORD *>(record), m_track, 1); }
    void brush(U_COLORREF colour)
    {
        uint32_t ih = 0;
        add(wcreatebrushindirect_set(&ih, m_handles, U_WLOGBRUSH_set(U_BS_SOLID, colour, 0)));
        add(wselectobject_set(ih, m_handles));
    }
    void font(int height)
    {
        // WMF font records hold 8-bit names, so no UTF-16 conversion is needed here.
        char face[] = "DejaVu Sans";
        U_FONT *f = U_FONT_set(int16_t(height), 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_RUSSIAN_CHARSET, 0,
                               0, U_DEFAULT_QUALITY, 0, face);
        uint32_t ih = 0;
        add(wcreatefontindirect_set(&ih, m_handles, f));
        add(wselectobject_set(ih, m_handles));
        free(f);
    }
    QByteArray finish()
    {
        add(U_WMREOF_set());
        // Unlike its EMF counterpart this takes no handle table.
        wmf_finish(m_track);
        wmf_free(&m_track);
        wmf_htable_free(&m_handles);
        return readAll(m_path);
    }

private:
    QString m_path;
    WMFTRACK *m_track = nullptr;
    WMFHANDLES *m_handles = nullptr;
};

} // namespace metafiles
