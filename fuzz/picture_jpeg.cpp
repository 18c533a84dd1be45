// JPEG pictures, through libjpeg.
#include "picture_target.h"

PICTURE_FUZZ_TARGET("jpg")
