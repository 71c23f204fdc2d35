// KESPMeshCombiner: builds one vertex stream out of pieces of existing
// meshes, so that scenery assembled from many meshes draws from a single
// vertex buffer. A script sets the output vertex format, then sets a
// transform and a colour and appends ranges of a mesh's vertices (or a
// selection of a selection mesh) as often as it likes; each vertex is
// converted from its source format on the way: its coordinate transformed,
// its normal and texture coordinate copied, its colour tinted. Attributes
// the two formats do not share alike are skipped (the output bytes of a
// vertex that no rule writes are zero). The combined vertices go into a
// vertex buffer, new or given; the combiner makes no indices.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-math/JBColorVec.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class JBStream;
class RUDOMesh;
class RUDOSelectionMesh;
class RUDOVertexBuffer;

class KESPMeshCombiner : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(KESPMeshCombiner)
    KESPMeshCombiner();

    void SetVertexFormat(RUDOVertexFormat* format) { mVertexFormat.Set(this, format); }
    // Appended coordinates are transformed by the current matrix first,
    // then by `mtx`.
    void AppendTransform(const JBMetaAffine3D<float>& mtx) { mTransform.Append(mtx); }
    // `count` vertices of the mesh's buffer at `slot` from vertex `start`
    // (0-based); a negative count: all from `start` to the buffer's end.
    void AppendMesh(RUDOMesh& mesh, uint32_t slot, uint32_t start, int32_t count);
    // The first span of selection set `set` (0-based, wrapping).
    void AppendSelectionMesh(RUDOSelectionMesh& selection, uint32_t set);
    void AppendVertices(RUDOVertexBuffer* buffer, RUDOVertexFormat* format, uint32_t start, int32_t count);
    void Clear() { mVertices.Clear(); }
    // The combined vertices into `buffer`; the byte count (0 and nothing
    // written without an output format).
    uint64_t WriteVertexBuffer(RUDOVertexBuffer& buffer);
    uint64_t GetVertexBytes() { return mVertices.GetLength(); }

    RUDOLuaSharedPtr<RUDOVertexFormat> mVertexFormat;
    JBMetaAffine3D<float> mTransform;
    JBMemStream mVertices;
    JBColorVec mColor;

private:
    using Attr = RUDOVertexAttribute;
    void CopyCoord(const Attr* s, const Attr* d, const uint8_t* src, uint8_t* dst) const;
    static void CopyAttribute(const Attr* s, const Attr* d, const uint8_t* src, uint8_t* dst);
    void CopyColor(const Attr* s, const Attr* d, const uint8_t* src, uint8_t* dst) const;
};
