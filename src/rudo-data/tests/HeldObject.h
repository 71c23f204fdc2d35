// A native holder of a Lua-visible object: made and retained with the
// holder, let go with Release when the holder goes.
#pragma once

template <class T>
struct Held {
    T* p = new T;
    Held() { p->Retain(); }
    ~Held() { p->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
};
