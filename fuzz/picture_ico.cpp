// Icons, through Qt's reader.
#include "picture_target.h"

PICTURE_FUZZ_TARGET("ico")
