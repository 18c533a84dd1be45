#pragma once

#include <QImage>
#include <QSize>

// An RGB32 image for pictures of screen size that live as long as the program.
// Its memory comes in huge pages where the kernel offers them: filling a
// desktop-sized picture a page of 4 KB at a time costs thousands of page
// faults, which at start-up take longer than the fill itself. bytesPerLine 0
// packs the rows; a larger value spaces them so.
QImage largeImage(QSize size, qsizetype bytesPerLine = 0);
