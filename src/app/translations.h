#pragma once

class QCoreApplication;

// Loads Qt's own Russian texts so that the standard file, colour, font and
// print dialogs speak the program's language. Returns false when Qt's
// translations are not installed.
bool installRussianTranslations(QCoreApplication &app);
