// Windows metafiles, drawn record by record.
#include "picture_target.h"

PICTURE_FUZZ_TARGET("wmf")
