#include "jb-gfx/JBGfxResource.h"

JBGfxResource JBGfxResource::EMPTY;

// A record let go of before its backend deleted it (a context that ends
// with handles still queued for deletion) still gives back its native object.
JBGfxResource::~JBGfxResource() {
    if (nativeObject) nativeObject->Release();
    delete descriptor;
}

void JBGfxResource::OnRelease(uint32_t count) {
    if (count == 0 && this != &EMPTY) delete this;
}

JBGfxHandle& JBGfxHandle::operator=(JBGfxHandle&& other) noexcept {
    if (this != &other) {
        JBGfxResource* old = mRecord;
        mRecord = other.mRecord;
        other.mRecord = nullptr;
        if (old) old->Release();
    }
    return *this;
}

void JBGfxHandle::Assign(JBGfxResource* record) {
    if (record == mRecord) return;
    if (record) record->Retain();
    JBGfxResource* old = mRecord;
    mRecord = record;
    if (old) old->Release();
}

void JBGfxHandle::Clear() {
    JBGfxResource* old = mRecord;
    mRecord = nullptr;
    if (old) old->Release();
}

const JBGfxHandle& JBGfxHandle::GetEmpty() {
    static const JBGfxHandle empty;
    return empty;
}

void JBGfxListener::OnGfxEvent(uint32_t, uintptr_t) {}
void JBGfxListener::OnReadPixels(JBCopyOnWrite&, uintptr_t) {}
void JBGfxListener::OnUniformLocation(uint32_t, uintptr_t) {}
void JBGfxListener::OnUniformBlockIndex(uint32_t, uintptr_t) {}
JBGfxListener::~JBGfxListener() = default;
