#include "rudo-data/RUDOStreamAdapter.h"

#include "jb-stream/JBRingAdapter.h"
#include "rudo-lua/RUDOLogMgr.h"

RUDOStreamAdapter::~RUDOStreamAdapter() {
    Close();
    delete mAdapter;
    mAdapter = nullptr;
}

bool RUDOStreamAdapter::LeadsBackHere(RUDOStream* target) const {
    // A chain of adapters ends at a stream that is no adapter, or at one
    // with nothing open; the walk is bounded in case a chain was made some
    // other way than through Open.
    const RUDOStream* self = this;
    for (int depth = 0; target && depth < 100000; ++depth) {
        if (target == self) return true;
        RUDOStreamAdapter* next = AsType<RUDOStreamAdapter>(static_cast<RUDOLuaObject*>(target));
        if (!next) return false;
        target = next->GetTargetStream();
    }
    return target != nullptr;
}

bool RUDOStreamAdapter::Open(JBStreamAdapter* adapter, RUDOStream* target, bool targetless) {
    Close();
    if (adapter != mAdapter) {
        delete mAdapter;
        mAdapter = adapter;
    }
    SetTarget(mAdapter);
    if (!mAdapter) return false;
    // Nothing to read from or write into: the adapter stays closed, and says so.
    if (!target && !targetless) {
        SetTarget(nullptr);
        return false;
    }
    if (LeadsBackHere(target)) {
        RUDOLogMgr::LogF(nullptr, LOG_ERROR,
                         "STREAM ERROR: a stream adapter cannot be opened on itself, nor on a stream whose targets "
                         "lead back to it\n");
        SetTarget(nullptr);
        return false;
    }
    mTargetStream.Set(this, target);
    mHeldTarget = target;
    if (mAdapter->Open(target ? static_cast<JBStream*>(target) : nullptr) != 0) {
        Close();
        return false;
    }
    return true;
}

void RUDOStreamAdapter::Close() {
    // The adapter flushes into the target, which the native hold keeps alive.
    if (mAdapter) mAdapter->Close();
    SetTarget(nullptr);
    mTargetStream.Set(this, nullptr);
    mHeldTarget = nullptr;
}

JBStreamResult RUDOStreamAdapter::WriteBytes(const void* buffer, uint64_t size) {
    if (!mTarget) return {JB_STREAM_ERROR, 0};
    return JBStreamProxy::WriteBytes(buffer, size);
}

bool RUDOStreamAdapter::OpenRing(RUDOStream* target, uint64_t size) {
    if (size == 0 || !Open(new JBRingAdapter, target)) return false;
    GetAdapter()->SetLength(size);
    return true;
}
