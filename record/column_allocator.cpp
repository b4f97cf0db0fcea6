/*
 * Takes column memory from plain operator new below 1 MiB and as 2 MiB aligned, rounded-up blocks
 * from there on.
 */
#include "column_allocator.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmora {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallestHugeBlock = std::size_t{1} << 20;

// Rounds up: 3 MiB becomes 4 MiB, and 2 MiB stays as it is.
std::size_t RoundedToHugePages(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateColumnBytes(std::size_t bytes) {
    if (bytes < kSmallestHugeBlock) {
        return ::operator new(bytes);
    }
    const std::size_t rounded = RoundedToHugePages(bytes);
    void* block = ::operator new (rounded, std::align_val_t{kHugePage});
#if defined(__linux__)
    // Only advice: without transparent huge pages the block is used as it is.
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

// The size picks the operator delete that matches the allocation, so bytes must be the count given
// to AllocateColumnBytes.
void FreeColumnBytes(void* block, std::size_t bytes) {
    if (bytes < kSmallestHugeBlock) {
        ::operator delete(block);
    } else {
        ::operator delete (block, std::align_val_t{kHugePage});
    }
}

}  // namespace velmora
