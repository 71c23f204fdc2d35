#include "rudo-data/RUDOStreamAdapter.h"

RUDOStreamAdapter::~RUDOStreamAdapter() {
    Close();
    delete mAdapter;
    mAdapter = nullptr;
}

bool RUDOStreamAdapter::Open(JBStreamAdapter* adapter, RUDOStream* target) {
    Close();
    if (adapter != mAdapter) {
        delete mAdapter;
        mAdapter = adapter;
    }
    SetTarget(mAdapter);
    mTargetStream.Set(this, target);
    if (!mAdapter) return false;
    if (mAdapter->Open(target ? static_cast<JBStream*>(target) : nullptr) != 0) {
        Close();
        return false;
    }
    return true;
}

void RUDOStreamAdapter::Close() {
    if (mAdapter) mAdapter->Close();
    mTargetStream.Set(this, nullptr);
    SetTarget(nullptr);
}
