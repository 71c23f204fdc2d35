// RUDOGfxPrimWriter: what immediate drawing writes its primitives through.
// The graphics state's vertex cache batches them into stream buffers; debug
// drawing and the other immediate writers only see this much of it.
//
//     if (out.BeginPrim(JGL_PRIM_LINE_STRIP, 2, 0)) {
//         out.WriteVtx(0, 0, 0, 1);
//         out.WriteColor32(out.GetFinalColor32());
//         out.WriteVtx(1, 1, 0, 1);
//         out.WriteColor32(out.GetFinalColor32());
//         out.EndPrim();
//     }
//
// Between BeginPrim and EndPrim each vertex is written attribute by attribute
// in the order of the vertex format the caller has bound; the writer does not
// check that they match.
#pragma once

#include <cstdint>

class RUDOGfxPrimWriter {
public:
    virtual ~RUDOGfxPrimWriter() = default;

    // Starts one primitive of `vtxCount` vertices and `idxCount` 16-bit
    // indices (0: not indexed). False means nothing may be written: no vertex
    // format is bound, or the primitive can never fit the buffers.
    virtual bool BeginPrim(uint32_t primType, uint32_t vtxCount, uint32_t idxCount) = 0;
    // A position; the vertex transform, when one is set, is applied here.
    virtual void WriteVtx(float x, float y, float z, float w) = 0;
    // The pen colour after the state's tint, packed as 32-bit RGBA.
    virtual uint32_t GetFinalColor32() const = 0;
    // Four bytes of colour, written as they come.
    virtual void WriteColor32(uint32_t rgba) = 0;
    // Counts the primitive; types that cannot share a batch are drawn now.
    virtual void EndPrim() = 0;
};
