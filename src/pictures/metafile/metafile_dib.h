#pragma once

#include <QByteArrayView>
#include <QImage>

// Device-independent bitmaps as metafiles carry them: a BITMAPINFO (header
// and colour table) and the pixel bits, apart (EMF) or packed in one block
// (WMF). A null image when the header does not describe a bitmap Qt reads.

QImage dibToImage(QByteArrayView info, QByteArrayView bits);
QImage packedDibToImage(QByteArrayView packed);

// The same, keeping the alpha channel of a 32-bit bitmap (premultiplied, as
// AlphaBlend takes it); other depths as dibToImage reads them.
QImage dibToImageWithAlpha(QByteArrayView info, QByteArrayView bits);
