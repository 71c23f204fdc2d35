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
    // Whether `node` (0-based) is a node of the graph: a search from one
    // that is not finds no path (a graph offers only its own nodes as
    // neighbours, so no search reaches another).
    virtual bool HasNode(int32_t node) const { return node >= 0; }
};
