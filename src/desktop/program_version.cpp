#include "desktop/program_version.h"

// ORTAVIX_VERSION comes from the project's version in CMakeLists.txt, given
// to this file alone so a new version rebuilds one file.
QString programVersion()
{
    return QStringLiteral(ORTAVIX_VERSION);
}
