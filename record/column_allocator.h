#pragma once

#include <cstddef>
#include <vector>

namespace velmora {

// Memory for a long column of a recording. A block of 1 MiB or more is taken in whole,
// aligned huge pages (2 MiB) that the system is advised to back as such: faulting in a
// 40 MiB recording's columns page by page (4 KiB) otherwise costs more than reading it.
void* AllocateColumnBytes(std::size_t bytes);
void FreeColumnBytes(void* block, std::size_t bytes);

template <typename T>
struct ColumnAllocator {
    using value_type = T;

    ColumnAllocator() = default;
    template <typename U>
    ColumnAllocator(const ColumnAllocator<U>&) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(AllocateColumnBytes(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) { FreeColumnBytes(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const ColumnAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const ColumnAllocator<U>&) const {
        return false;
    }
};

// A column of a recording: one value per row. Pass data() and size() to code that takes
// plain arrays.
template <typename T>
using Column = std::vector<T, ColumnAllocator<T>>;

}  // namespace velmora
