// RUDOAbstractGfxStateCache: the shared virtual base of the three caches of
// the graphics state (GPU state, CPU values, vertex batching), through
// which each reaches the others. RUDOGfxState implements the accessors.
#pragma once

class RUDOGfxStateCPUCache;
class RUDOGfxStateGPUCache;
class RUDOGfxStateVertexCache;

class RUDOAbstractGfxStateCache {
public:
    virtual RUDOGfxStateCPUCache& GetCPUCache() = 0;
    virtual RUDOGfxStateGPUCache& GetGPUCache() = 0;
    virtual RUDOGfxStateVertexCache& GetVertexCache() = 0;
    virtual ~RUDOAbstractGfxStateCache() = default;
};
