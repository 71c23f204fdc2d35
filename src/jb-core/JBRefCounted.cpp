// Reference counting and handles.
#include "jb-core/JBRefCounted.h"

// Whichever of an object and its handle dies first nulls the other's pointer, so the survivor's
// destructor finds nothing to unlink.
void JBRefCountedObjectBase::OnRelease(uint32_t count) {
    if (count == 0) delete this;
}

void JBRefCountedObjectBase::OnRetain(uint32_t) {}

JBRefCountedObjectBase::~JBRefCountedObjectBase() = default;

JBRefCountedObjectHandle::~JBRefCountedObjectHandle() {
    if (object) object->handle = nullptr;
}

JBRefCountedObject::~JBRefCountedObject() {
    if (handle) handle->object = nullptr;
}

JBRefCountedObjectHandle* JBRefCountedObject::GetHandle() {
    if (handle) {
        handle->Retain();
        return handle;
    }
    // The count stays 0: with no later ask, one Release deletes the handle.
    handle = new JBRefCountedObjectHandle(this);
    return handle;
}
