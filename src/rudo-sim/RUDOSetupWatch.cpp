#include "rudo-sim/RUDOSetupWatch.h"

RUDOSetupWatch::~RUDOSetupWatch() {
    for (Entry& e : mEntries) e.handle->Release();
}

void RUDOSetupWatch::Watch(JBRefCountedObject* object, void* self, Check check) {
    RUDOSetupWatch* watch = Affirm();
    if (!watch || !object) return;
    // The handle comes with a count of its own for this watch.
    watch->mEntries.push_back({object->GetHandle(), self, check});
}

void RUDOSetupWatch::Step() {
    // A check may watch another object: the list is walked by index.
    for (size_t i = 0; i < mEntries.size();) {
        Entry e = mEntries[i];
        if (e.handle->GetObject() && !e.check(e.self)) {
            ++i;
            continue;
        }
        e.handle->Release();
        mEntries[i] = mEntries.back();
        mEntries.pop_back();
    }
}
