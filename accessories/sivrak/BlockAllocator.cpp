#include "BlockAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <limits>

namespace sivrak {
namespace {

quint64 pageSize() {
    static const quint64 size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? quint64(s) : quint64(4096);
    }();
    return size;
}

}  // namespace

void* MappedAllocator::take(quint64 bytes) {
    if (bytes == 0 || bytes > quint64(std::numeric_limits<size_t>::max())) return nullptr;
    void* p =
        ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void MappedAllocator::touch(void* block, quint64 offset, quint64 length) {
    if (!block || length == 0) return;
    volatile char* const base = static_cast<volatile char*>(block);
    const quint64 page = pageSize();
    const quint64 end = offset + length;
    // The first byte of every page the range reaches, and its last byte, so that a
    // range starting mid-page still takes the page it starts in.
    for (quint64 at = offset - offset % page; at < end; at += page)
        base[at < offset ? offset : at] = 0;
    base[end - 1] = 0;
}

void MappedAllocator::release(void* block, quint64 bytes) {
    if (block && bytes > 0) ::munmap(block, size_t(bytes));
}

}  // namespace sivrak
