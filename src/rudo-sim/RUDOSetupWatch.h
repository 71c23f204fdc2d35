// Objects whose set-up a game may forget where nothing else would tell: a
// physics world given bodies but never started gets no step, and nothing
// calls it again to say so. The simulation looks at each watched object
// after every step, until its check answers that there is nothing more to
// watch (it was set up, or it has said what is missing: once per object).
//
//     RUDOSetupWatch::Watch(this, [](void* self) { return static_cast<RUDOBox2DWorld*>(self)->CheckStarted(); });
#pragma once

#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBRefCounted.h"

class RUDOSetupWatch : public JBContextClass<RUDOSetupWatch, RTTIBase> {
public:
    // true: nothing more to watch.
    using Check = bool (*)(void* self);

    RUDOSetupWatch() { JB_RTTI_INIT(RTTIBase); }
    ~RUDOSetupWatch() override;
    JB_RTTI_TYPENAME(RUDOSetupWatch)

    // Watches `object` (by a weak handle: a watched object may go at any
    // time) with `self` its address as the check takes it. Nothing without
    // a context.
    static void Watch(JBRefCountedObject* object, void* self, Check check);
    // After a simulation step: every live watched object's check.
    void Step();

private:
    struct Entry {
        JBRefCountedObjectHandle* handle;
        void* self;
        Check check;
    };
    std::vector<Entry> mEntries;
};
