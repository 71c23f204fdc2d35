// Stand-in for the mesh's primitive reader until the mesh class exists: the
// primitive count and, per index, the primitive's one to three vertices.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec3D.h"

struct RUDOMeshPrim {
    uint32_t mIndex = 0;
    uint32_t mTotalVertices = 0;
    JBMetaVec3D<float> mVertices[3];
};

class RUDOMeshPrimReader {
public:
    virtual ~RUDOMeshPrimReader() = default;
    virtual uint32_t GetTotalPrims() const = 0;
    // False when the primitive cannot be read.
    virtual bool GetPrim(uint32_t index, RUDOMeshPrim& prim) const = 0;
};
