#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A JPEG picture decoded by libjpeg. A null image when the bytes are not a
// whole JPEG picture or one too large to hold; *error then says why in
// Russian, with libjpeg's own English text in parentheses.
QImage decodeJpeg(const QByteArray &bytes, QString *error);
