#pragma once

#include "core/colors.h"

class QLabel;
class QString;

// Sets a label's text on a filled background of the given colour; the text
// colour stays as the label has it.
void showOnBackground(QLabel *label, const QString &text, WinColor background);
