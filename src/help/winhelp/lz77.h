#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace winhelp {

// The LZ77 variant of help files: a flag byte, then per bit (lowest first)
// either a literal byte or a little-endian word of 12 bits distance - 1 and
// 4 bits length - 3. Output stops at outputLimit; a reference before the
// start of the output is a fault.
QByteArray decompressLz77(QByteArrayView input, qsizetype outputLimit);

} // namespace winhelp
