/*
 * Forwards each stream operation to a target held by plain pointer, or answers with fixed values
 * when there is none, and adds an open/close cycle on top whose cursor and length are separate
 * from the target's. Open and Close share the target, base, cursor, length and open flag, and
 * reset them around the OnOpen and OnClose hooks.
 */
#include "jb-stream/JBStreamProxy.h"
#include "jb-stream/JBStreamAdapter.h"

// ---------------------------------------------------------------------------
// JBStreamProxy

JBStreamProxy::~JBStreamProxy() = default;

void JBStreamProxy::Compact() {
    if (mTarget) mTarget->Compact();
}

void JBStreamProxy::Flush() {
    if (mTarget) mTarget->Flush();
}

// Reporting only the write bit lets VPrint and WriteStream pass their capability checks with no
// target, while Seek answers -1.
uint32_t JBStreamProxy::GetCaps() { return mTarget ? mTarget->GetCaps() : JB_STREAM_CAN_WRITE; }
uint64_t JBStreamProxy::GetCursor() { return mTarget ? mTarget->GetCursor() : 0; }
uint64_t JBStreamProxy::GetLength() { return mTarget ? mTarget->GetLength() : 0; }
bool JBStreamProxy::IsAtEnd() { return mTarget ? mTarget->IsAtEnd() : true; }

JBStreamResult JBStreamProxy::ReadBytes(void* buffer, uint64_t size) {
    return mTarget ? mTarget->ReadBytes(buffer, size) : JBStreamResult{JB_STREAM_ERROR, 0};
}

uint32_t JBStreamProxy::SetCursor(uint64_t position) {
    return mTarget ? mTarget->SetCursor(position) : JB_STREAM_ERROR;
}

JBStreamResult JBStreamProxy::SetLength(uint64_t length) {
    return mTarget ? mTarget->SetLength(length) : JBStreamResult{JB_STREAM_ERROR, 0};
}

JBStreamResult JBStreamProxy::WriteBytes(const void* buffer, uint64_t size) {
    // Without a target every byte is accepted and dropped.
    return mTarget ? mTarget->WriteBytes(buffer, size) : JBStreamResult{JB_STREAM_OK, size};
}

// ---------------------------------------------------------------------------
// JBStreamAdapter

JBStreamAdapter::~JBStreamAdapter() {
    // The hook of a derived class cannot run from here; concrete adapters
    // close themselves in their own destructors.
    mTarget = nullptr;
    mIsOpen = false;
}

void JBStreamAdapter::OnClose() {}
uint32_t JBStreamAdapter::OnOpen() { return 0; }

uint32_t JBStreamAdapter::Open(JBStream* target) {
    // An adapter that is still open runs its close hook first, while mTarget still points to the
    // old target and the counters still hold their final values.
    if (mIsOpen) OnClose();
    mTarget = target;
    mBase = mCursor = mLength = 0;
    mIsOpen = false;
    if (target) mBase = target->GetCursor();
    // The hook sees mTarget and mBase already set, but mIsOpen still false. A nonzero answer
    // undoes both without calling OnClose.
    if (OnOpen() == 0) {
        mIsOpen = true;
        return 0;
    }
    mTarget = nullptr;
    mBase = mCursor = mLength = 0;
    return 1;
}

void JBStreamAdapter::Close() {
    // The flag limits the hook to one run per successful open, so a second Close only resets
    // fields.
    if (mIsOpen) OnClose();
    mTarget = nullptr;
    mBase = mCursor = mLength = 0;
    mIsOpen = false;
}

uint64_t JBStreamAdapter::GetCursor() { return mCursor; }
uint64_t JBStreamAdapter::GetLength() { return mLength; }
bool JBStreamAdapter::IsAtEnd() { return mLength != 0 && mCursor >= mLength; }
