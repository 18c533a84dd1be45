#pragma once

#include <QImage>

class Clock;
class PictureViewer;

// "Печать с экрана" (print the screen): the chart's picture goes through a
// temporary "tmp.bmp" into the picture viewer, which stays hidden, and is
// printed on the printer the user chooses, under the caption "Распечатано с
// экрана программы Ortavix" (printed from the program's screen) and the date.
// The viewer closes afterwards, printed or not.
void printChartPicture(const QImage &chartPicture, PictureViewer &viewer, const Clock &clock);
