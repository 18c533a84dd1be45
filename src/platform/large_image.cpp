#include "platform/large_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr size_t HugePage = 2 * 1024 * 1024;

struct Mapping {
    void *start;
    size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

} // namespace

QImage largeImage(QSize size, qsizetype bytesPerLine)
{
    if (size.isEmpty())
        return QImage(size, QImage::Format_RGB32);
    const qsizetype stride = std::max<qsizetype>(bytesPerLine, qsizetype(size.width()) * 4);
    const size_t bytes = size_t(stride) * size_t(size.height());
    if (bytes < HugePage) { // less than one huge page: the heap serves as well
        void *data = std::malloc(bytes);
        if (!data)
            return QImage();
        return QImage(
            static_cast<uchar *>(data), size.width(), size.height(), stride, QImage::Format_RGB32,
            [](void *p) { std::free(p); }, data);
    }
    // A huge page more than needed, so that the image can start on a boundary.
    const size_t length = bytes + HugePage;
    void *mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return QImage();
    auto *aligned = reinterpret_cast<uchar *>((reinterpret_cast<quintptr>(mapped) + HugePage - 1) &
                                              ~quintptr(HugePage - 1));
    madvise(aligned, bytes, MADV_HUGEPAGE); // a hint: refused, the pages are ordinary ones
    return QImage(aligned, size.width(), size.height(), stride, QImage::Format_RGB32, unmap,
                  new Mapping{mapped, length});
}
