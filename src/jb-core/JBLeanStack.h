// JBLeanStack<T, N> — a JBLeanArray<T> used as a stack whose capacity is a
// multiple of N: the first push takes N elements, and a full stack doubles
// its capacity, so that pushing n elements copies O(n) of them in all (a
// fixed step would copy O(n^2)). `size` is the capacity, `top` the count
// in use.
//
//   JBLeanStack<RUDOThing*, 64> stack;
//   stack.Push () = thing;      // zero-initialised new top element
//   RUDOThing* t = stack.Pop ();
//   stack.Reset ();             // top = 0, storage kept (refills allocate nothing)
//
// Steps in use: 1, 8, 16, 32, 64. Storage comes from jb_malloc and
// goes back through jb_free (a failing jb_malloc runs the out-of-memory
// handler; when that returns, the resize answers 2 and the stack is
// unchanged). A Push that cannot grow returns a dummy element of type T
// (zeroed on each such return) that the caller may write harmlessly; the
// dummy is per thread here, so concurrent failing pushes do not race.
#pragma once

#include "jb-core/JBLeanArray.h"

template <class T, uint64_t N>
class JBLeanStack : public JBLeanArray<T> {
    static_assert(N > 0, "growth step must be positive");
    using Array = JBLeanArray<T>;

public:
    JBLeanStack() noexcept = default;

    // Like the array's, but from jb_malloc, copying only the first
    // min(top, n) elements; top becomes min(top, n).
    uint32_t Resize(uint64_t n) override {
        if (n == this->size) {
            if (top > n) top = n;
            return JB_LEAN_OK;
        }
        T* block = nullptr;
        uint64_t keep = top < n ? top : n;
        if (n > 0) {
            size_t bytes;
            if (!lean_detail::ByteSize<T>(n, &bytes)) {
                jb_run_out_of_memory_handler();
                return JB_LEAN_OUT_OF_MEMORY;
            }
            block = static_cast<T*>(jb_malloc(bytes));
            if (!block) return JB_LEAN_OUT_OF_MEMORY;
            lean_detail::Fill(block, this->data, keep, n);
        }
        lean_detail::Destroy(this->data, this->size);
        jb_free(this->data);
        this->data = block;
        this->size = n;
        top = keep;
        return JB_LEAN_OK;
    }

    // Takes the other stack's storage and its top.
    void TakeStack(JBLeanStack& other) {
        if (&other == this || other.data == this->data) return;
        Array::Take(other);
        top = other.top;
        other.top = 0;
    }

    // Reference to a new, zero-initialised top element, or to the dummy
    // element when the stack cannot grow (top unchanged).
    T& Push() {
        if (top + 1 > this->size) {
            uint64_t needed = this->size > 0 ? 2 * this->size : N;
            needed = ((needed + N - 1) / N) * N;
            if (needed < top + 1) needed = ((top + 1 + N - 1) / N) * N;
            if (Resize(needed) != JB_LEAN_OK) {
                T& dummy = Dummy();
                dummy = T{};
                return dummy;
            }
        }
        T& element = this->data[top];
        element = T{};
        ++top;
        return element;
    }

    // Push a copy of `value`; false when the stack could not grow.
    bool Push(const T& value) {
        uint64_t before = top;
        T& element = Push();
        if (top == before) return false;
        element = value;
        return true;
    }

    // Decrement top and give the element that was on top.
    T& Pop() { return this->data[--top]; }
    T& Top() { return this->data[top - 1]; }
    const T& Top() const { return this->data[top - 1]; }
    void Reset() { top = 0; }

    uint64_t Count() const { return top; }
    bool IsEmpty() const { return top == 0; }
    uint64_t Capacity() const { return this->size; }

    // The element a failing Push hands out.
    static T& Dummy() {
        thread_local T dummy{};
        return dummy;
    }

    uint64_t top = 0;
};
