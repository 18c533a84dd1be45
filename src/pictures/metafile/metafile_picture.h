#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Windows metafile pictures (EMF and the older WMF) drawn record by record
// onto an image of the picture's own size: for EMF its frame on the
// reference device, for WMF the placeable header's box or the window
// extent. Records that are not drawn are passed over.
//
// Data that is not a metafile of the kind (garbage, a cut header, a record
// running past the end) gives a null image and sets *error, when given, to a
// text naming the fault.

QImage renderEmf(const QByteArray &bytes, QString *error);
QImage renderWmf(const QByteArray &bytes, QString *error);
