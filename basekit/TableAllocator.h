#pragma once

#include <cstddef>
#include <new>

// The allocator of the engine's sparsehash tables: their room comes from operator
// new, so a failed allocation throws std::bad_alloc where the reading of a file
// refuses it. The library's own default writes through the null a failed malloc
// gives and ends the program when a realloc fails.
//
// A table stays whole when its growth (insert, resize) throws. clear() and copying
// onto a grown table free the old room before asking for the new one: a table that
// may be large is emptied with clear_no_resize, or swapped with a new one.
template <class T>
class TableAllocator {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;

    template <class U>
    struct rebind {
        using other = TableAllocator<U>;
    };

    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) {}

    pointer allocate(size_type n, const_pointer = nullptr) {
        if (n > max_size()) {
            throw std::bad_alloc();
        }
        return static_cast<pointer>(::operator new(n * sizeof(T)));
    }
    void deallocate(pointer p, size_type) { ::operator delete(p); }
    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
};

template <class T, class U>
bool operator==(const TableAllocator<T>&, const TableAllocator<U>&) {
    return true;
}
