// Counts what a Lua state takes from its allocator while the meter is
// installed: the bytes held above the count at installation and their
// peak. Growth past a cap is refused, as a machine out of memory would
// refuse it, so that a fault that asks for gigabytes ends quickly in the
// script language's "not enough memory" instead of in the machine's swap.
//
//     LuaAllocMeter meter(L, 64 << 20);
//     ... run the code under test ...
//     EXPECT_LT(meter.Peak(), 8u << 20);
#pragma once

#include <cstddef>
#include <cstdint>

#include <lua.hpp>

class LuaAllocMeter {
public:
    LuaAllocMeter(lua_State* state, size_t cap) : L(state), mCap(static_cast<int64_t>(cap)) {
        mInner = lua_getallocf(L, &mInnerData);
        lua_setallocf(L, &Allocate, this);
    }
    ~LuaAllocMeter() { lua_setallocf(L, mInner, mInnerData); }
    LuaAllocMeter(const LuaAllocMeter&) = delete;
    LuaAllocMeter& operator=(const LuaAllocMeter&) = delete;

    // The most held at once above the count at installation, in bytes.
    size_t Peak() const { return static_cast<size_t>(mPeak); }
    // How many growths the cap refused.
    int Refused() const { return mRefused; }

private:
    static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
        LuaAllocMeter* self = static_cast<LuaAllocMeter*>(data);
        // A new block comes with no old size worth counting.
        size_t held = block ? oldSize : 0;
        int64_t change = static_cast<int64_t>(newSize) - static_cast<int64_t>(held);
        if (change > 0 && self->mHeld + change > self->mCap) {
            ++self->mRefused;
            return nullptr;
        }
        void* result = self->mInner(self->mInnerData, block, oldSize, newSize);
        if (result || newSize == 0) {
            self->mHeld += change;
            if (self->mHeld > self->mPeak) self->mPeak = self->mHeld;
        }
        return result;
    }

    lua_State* L;
    lua_Alloc mInner;
    void* mInnerData = nullptr;
    int64_t mCap;
    int64_t mHeld = 0;
    int64_t mPeak = 0;
    int mRefused = 0;
};
