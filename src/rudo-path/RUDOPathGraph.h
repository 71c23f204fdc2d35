// A graph the path finder can search: given a node, it offers each
// neighbour to the finder with a step cost and an estimate of the distance
// left (both already weighted), skipping neighbours already reached.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOPathFinder;

class RUDOPathGraph : public virtual RUDOLuaObject {
public:
    RUDOPathGraph() { JB_RTTI_INIT(RUDOLuaObject); }
    virtual void ExpandNode(RUDOPathFinder& finder, int32_t node) = 0;
};
