// RUDODrawnCopy: the bookkeeping of an object's drawn copy, the copy the
// two-thread loop's frame draws in the object's place (decks and material
// batches keep one). The copy is refreshed at most once a hand-over, and
// its items are copied again only when a change was marked since the last
// copy; the one-thread loop makes none and pays one count per change.
#pragma once

#include <cstdint>

template <class T>
class RUDODrawnCopy {
public:
    RUDODrawnCopy() = default;
    RUDODrawnCopy(const RUDODrawnCopy&) = delete;
    RUDODrawnCopy& operator=(const RUDODrawnCopy&) = delete;
    ~RUDODrawnCopy() {
        if (mCopy) mCopy->Release();
    }

    // Every change to what the object's drawing reads (cheap: a count).
    void MarkChanged() { ++mEdits; }

    // The copy to draw at hand-over `handOver` (0 before the first: a
    // caller capturing by itself refreshes at every call). `make()` gives a
    // new copy (null: `self` is drawn itself); `fill(copy, changed)`
    // refreshes it, its own items only when `changed`. An object met again
    // through its own links while it fills (a proxy over itself) gets the
    // copy as it stands.
    template <class Make, class Fill>
    T* Capture(T* self, uint64_t handOver, Make&& make, Fill&& fill) {
        if (mCopy && handOver != 0 && mCopiedAt == handOver) return mCopy;
        if (mFilling) return mCopy ? mCopy : self;
        if (!mCopy) {
            mCopy = make();
            if (!mCopy) return self;
            mCopy->Retain();
            mCopiedEdits = 0;
        }
        mCopiedAt = handOver;
        const bool changed = mCopiedEdits != mEdits;
        mCopiedEdits = mEdits;
        mFilling = true;
        fill(*mCopy, changed);
        mFilling = false;
        return mCopy;
    }

private:
    T* mCopy = nullptr;  // counted
    uint64_t mEdits = 1;
    uint64_t mCopiedEdits = 0;
    uint64_t mCopiedAt = 0;  // the hand-over of the last refresh
    bool mFilling = false;
};
