// Run-time type records and casting.
#include "jb-core/JBRTTI.h"

RTTIBase::~RTTIBase() = default;

const char* RTTIBase::TypeName() const { return "RTTIBase"; }

void* RTTITypeRecord::FlattenAndCast(const RTTITypeRecord* target, void* object) {
    if (!flattened) {
        Flatten(this, object, 0);
        flattened = true;
    }
    return AsType(target, object);
}

// A depth-first walk over the links, filling this record's ancestor table.
// A node already listed is not walked again (the first path fixes its
// offset); a link back to this record is not followed, so self-links and
// cycles terminate.
void RTTITypeRecord::Flatten(RTTITypeRecord* node, void* pointer, int64_t offset) {
    if (node != this) {
        for (uint32_t i = 0; i < ancestorCount; ++i) {
            if (ancestors[i] == node) return;
        }
        if (ancestorCount >= kMaxAncestors) return;  // design limit: ignore the excess
        ancestors[ancestorCount] = node;
        offsets[ancestorCount] = offset;
        ++ancestorCount;
    }
    for (uint32_t i = 0; i < node->linkCount; ++i) {
        RTTILinkBase* link = node->links[i];
        if (link->baseRecord == this) continue;
        int64_t d = link->GetOffset(pointer);
        Flatten(link->baseRecord, static_cast<char*>(pointer) + d, offset + d);
    }
}
