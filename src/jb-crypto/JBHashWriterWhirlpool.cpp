/*
 * Forwards the writer's digest calls to the Whirlpool core, whose state lives on the heap; the
 * calls skip the core if that allocation failed.
 */
#include "jb-crypto/JBHashWriterWhirlpool.h"

#include "jb-core/jb_alloc.h"

#include <cstring>

JBHashWriterWhirlpool::JBHashWriterWhirlpool() {
    mState = static_cast<JBWhirlpoolState*>(jb_calloc(1, sizeof(JBWhirlpoolState)));
}

JBHashWriterWhirlpool::~JBHashWriterWhirlpool() {
    // Closing can still finalise, so it has to precede freeing the state.
    Close();
    if (mState) {
        JBSecureZero(mState, sizeof *mState);
        jb_free(mState);
        mState = nullptr;
    }
}

void JBHashWriterWhirlpool::InitHash() {
    std::memset(mDigest, 0, sizeof mDigest);
    if (mState) JBWhirlpoolInit(mState);
}

void JBHashWriterWhirlpool::HashBytes(const void* bytes, uint64_t size) {
    if (mState) JBWhirlpoolAdd(mState, bytes, static_cast<size_t>(size));
}

void JBHashWriterWhirlpool::FinalizeHash() {
    if (mState) JBWhirlpoolFinalize(mState, mDigest);
}
