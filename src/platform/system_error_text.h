#pragma once

#include <QString>

// The system's error texts in Russian, for the service's log: a board runs
// it without a Russian locale, so the C library and Qt say them in English.

// The Russian text of an errno value; the system's own for one not known here.
QString russianErrorText(int errnum);

// The line with every English errno text in it ("Permission denied") put in
// Russian.
QString withRussianErrorTexts(QString line);
