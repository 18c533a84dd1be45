/*
 * Supplies both libFuzzer entry points as one macro, so a target needs only a file suffix.
 * Start-up makes the GUI application; each input is then written to a file in the temporary
 * directory, loaded by name and checked as an image. An AppError ends that input quietly, while a
 * failed check aborts the run.
 */
#pragma once

// A picture file as the viewer opens it: the file's bytes under a name of
// its kind, read into an image; a file that is not a picture is an AppError.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "pictures/picture_file.h"

// Use once per program, with a string literal: it is joined to "picture.", so "ico" gives
// picture.ico. Notes inside must be block comments, as a line comment would swallow the continued
// lines after it. The file is truncated on each write, so no bytes of a longer earlier input
// remain. Widening the width first keeps the product in 64 bits; 8192 by 4096 at 32 bits is
// 134217728 bytes, exactly the limit, and passes.
#define PICTURE_FUZZ_TARGET(suffix)                                                                \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                   \
    {                                                                                              \
        fuzz::startApplication(argc, argv, true);                                                  \
        return 0;                                                                                  \
    }                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                        \
    {                                                                                              \
        const fuzz::InWorkingDirectory here;                                                       \
        const QString name = QStringLiteral("picture." suffix);                                    \
        FUZZ_CHECK(fuzz::writeFile(name, fuzz::bytesOf(data, size)));                              \
        try {                                                                                      \
            const QImage image = loadPicture(name);                                                \
            FUZZ_CHECK(!image.isNull());                                                           \
            /* No larger than the readers allow: 128 MB of pixels. */                              \
            FUZZ_CHECK(qint64(image.width()) * image.height() * image.depth() / 8 <=               \
                       128 * 1024 * 1024);                                                         \
        } catch (const AppError &) {                                                               \
        }                                                                                          \
        return 0;                                                                                  \
    }
