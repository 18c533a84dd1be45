#pragma once

#include "platform/platform_services.h"

// The real services; needs a QApplication. Also makes the environment's
// numeric locale the default one (useRegionalNumbers).
PlatformServices systemServices();
