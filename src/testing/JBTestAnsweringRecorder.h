// A recording graphics interface that answers as an immediate one does:
// native objects exist at once, events come back at once and each uniform
// name gets the next location. The graphics-state tests and the benches
// that time the engine above the interface record through it, so what the
// engine issues can be read (or compared byte for byte) while it runs as it
// would on a real device.
#pragma once

#include <cstdint>

#include "jb-gfx/JBGfxRetained.h"

namespace jbtest {

class AnsweringRecorder : public JBGfxRetained {
public:
    explicit AnsweringRecorder(uint32_t firstLocation) : nextLocation(firstLocation) {}
    bool IsImmediate() override { return true; }
    void Allocate(JBGfxResource& resource) override {
        JBGfxRetained::Allocate(resource);
        resource.status = JBGFX_STATUS_ALLOCATED;
    }
    void Event(JBGfxListener* listener, uint32_t event, uintptr_t user) override {
        JBGfxRetained::Event(listener, event, user);
        if (listener) listener->OnGfxEvent(event, user);
    }
    void GetUniformLocation(JBGfxResource& program, const char* name, JBGfxListener* listener,
                            uintptr_t user) override {
        JBGfxRetained::GetUniformLocation(program, name, listener, user);
        if (listener) listener->OnUniformLocation(nextLocation++, user);
    }
    uint32_t nextLocation;
};

}  // namespace jbtest
