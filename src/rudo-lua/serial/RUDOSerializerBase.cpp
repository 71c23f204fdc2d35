/*
 * Looks up or assigns ids by address, and drops them together with the entries they key.
 */
#include "rudo-lua/serial/RUDOSerializerBase.h"

RUDOSerializerBase::~RUDOSerializerBase() { RUDOSerializerBase::Clear(); }

void RUDOSerializerBase::Clear() {
    mIDs.clear();
    mObjects.clear();
    mTables.clear();
}

uint32_t RUDOSerializerBase::AffirmID(const void* identity, bool* isNew) {
    auto found = mIDs.find(identity);
    if (found != mIDs.end()) {
        *isNew = false;
        return found->second;
    }
    // Stays unique only if entries are never erased singly: with 1 to 3 known, erasing 1 would
    // hand out 3 again.
    uint32_t id = static_cast<uint32_t>(mIDs.size()) + 1;
    mIDs.emplace(identity, id);
    *isNew = true;
    return id;
}
