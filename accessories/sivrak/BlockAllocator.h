#pragma once
// Where the cleaner's blocks come from. Taking a block only reserves address space;
// the pages become the cleaner's own when they are written, so the run writes them in
// chunks and looks at the machine between the chunks.

#include <QtGlobal>

namespace sivrak {

class BlockAllocator {
  public:
    virtual ~BlockAllocator() = default;
    // Room for bytes (more than 0), or nullptr when there is none; never throws.
    virtual void* take(quint64 bytes) = 0;
    // Writes every page of [offset, offset + length) of a block that take() gave.
    virtual void touch(void* block, quint64 offset, quint64 length) = 0;
    // Gives a block back whole; block and bytes are what take() was asked and gave.
    virtual void release(void* block, quint64 bytes) = 0;
};

// Anonymous private mappings, written one byte a page through a volatile pointer so
// that the compiler cannot leave the writes out and the kernel must supply every page.
class MappedAllocator : public BlockAllocator {
  public:
    void* take(quint64 bytes) override;
    void touch(void* block, quint64 offset, quint64 length) override;
    void release(void* block, quint64 bytes) override;
};

}  // namespace sivrak
