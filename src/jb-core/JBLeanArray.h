// JBLeanArray<T> — a counted array with a virtual, exact resize.
//
//   JBLeanArray<int> a;
//   if (a.Resize (10) != JB_LEAN_OK) ...   // 0 success, 2 out of memory (array unchanged)
//   a.data[3] = 7;  a.size == 10;
//
// Resize is exact (no spare capacity): code that appends one element at a
// time uses JBLeanStack. Storage comes from jb_try_malloc (never the
// out-of-memory handler: failure is answered with 2) and goes back through
// jb_free. Elements are copy-constructed into a new block on resize; added
// elements are default-constructed (left as the allocator gives them for
// plain types). Never throws. Not copyable: Take moves storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "jb-core/jb_alloc.h"

// Result codes shared with the byte streams.
enum : uint32_t {
    JB_LEAN_OK = 0,
    JB_LEAN_OUT_OF_MEMORY = 2,
};

namespace lean_detail {

// Byte size of n elements of T, or false on overflow.
template <class T>
inline bool ByteSize(uint64_t n, size_t* bytes) {
    if (n > SIZE_MAX / sizeof(T)) return false;
    *bytes = static_cast<size_t>(n) * sizeof(T);
    return true;
}

// Builds `count` copies of src[0..copy) followed by default-constructed
// elements into raw storage.
template <class T>
inline void Fill(T* dst, const T* src, uint64_t copy, uint64_t count) {
    if (std::is_trivially_copyable<T>::value) {
        if (copy) std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), copy * sizeof(T));
        if (!std::is_trivially_default_constructible<T>::value)
            for (uint64_t i = copy; i < count; ++i) new (dst + i) T;
    } else {
        for (uint64_t i = 0; i < copy; ++i) new (dst + i) T(src[i]);
        for (uint64_t i = copy; i < count; ++i) new (dst + i) T;
    }
}

template <class T>
inline void Destroy(T* data, uint64_t count) {
    if (!std::is_trivially_destructible<T>::value)
        for (uint64_t i = 0; i < count; ++i) data[i].~T();
}

}  // namespace lean_detail

template <class T>
class JBLeanArray {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element types are not supported");

public:
    JBLeanArray() noexcept = default;
    JBLeanArray(const JBLeanArray&) = delete;
    JBLeanArray& operator=(const JBLeanArray&) = delete;
    virtual ~JBLeanArray() { JBLeanArray::Resize(0); }

    // 0 on success, 2 when allocating fails (the array is then unchanged).
    virtual uint32_t Resize(uint64_t n) {
        if (n == size) return JB_LEAN_OK;
        T* block = nullptr;
        if (n > 0) {
            size_t bytes;
            if (!lean_detail::ByteSize<T>(n, &bytes)) return JB_LEAN_OUT_OF_MEMORY;
            block = static_cast<T*>(jb_try_malloc(bytes));
            if (!block) return JB_LEAN_OUT_OF_MEMORY;
            lean_detail::Fill(block, data, n < size ? n : size, n);
        }
        lean_detail::Destroy(data, size);
        jb_free(data);
        data = block;
        size = n;
        return JB_LEAN_OK;
    }

    // Takes over the other array's storage (the other becomes empty). Does
    // nothing when both share one block.
    virtual void Take(JBLeanArray& other) {
        if (&other == this || other.data == data) return;
        Resize(0);
        data = other.data;
        size = other.size;
        other.data = nullptr;
        other.size = 0;
    }

    // Resize, then store `value` into every slot beyond the old size.
    uint32_t ResizeAndFill(uint64_t n, const T& value) {
        uint64_t old = size;
        uint32_t result = Resize(n);
        if (result != JB_LEAN_OK) return result;
        for (uint64_t i = old; i < size; ++i) data[i] = value;
        return JB_LEAN_OK;
    }

    uint64_t Size() const { return size; }
    T* Data() const { return data; }
    T& operator[](uint64_t i) { return data[i]; }
    const T& operator[](uint64_t i) const { return data[i]; }

    // Fields, in their fixed order.
    uint64_t size = 0;
    T* data = nullptr;
};
