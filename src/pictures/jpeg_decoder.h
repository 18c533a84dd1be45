#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A JPEG picture decoded by libjpeg. A null image when the bytes are not a
// whole JPEG picture; *error then says what libjpeg found wrong.
QImage decodeJpeg(const QByteArray &bytes, QString *error);
