// The mesh combiner over vertex buffers of any bytes and any pair of
// formats, as a script combines pieces of meshes: ranges of a buffer (and of
// a mesh's slot) appended under a transform and a colour, each vertex
// converted from its source format (coordinates of 2, 3 or 4 components,
// normals, texture coordinates and colours of float, short and byte types,
// normalised or not), then written into a vertex buffer.
//
// Input: a 6-byte header, then the source vertex bytes.
//   0-1   the source format, 2-3 the output format: per attribute use
//         (coordinate, normal, texture coordinate, colour) 4 bits: type
//         (none, float, short, unsigned byte) and component count - 1
//   4     the first vertex, 5 the vertex count (255: all from the first)
#include <cstdint>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-stream/JBByteStream.h"
#include "kesp-game/KESPMeshCombiner.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDOMesh.h"
#include "testing/JBFuzzLua.h"

namespace {

RUDOVertexFormat* MakeFormat(uint32_t bits) {
    static const uint32_t kUses[4] = {RUDOVertexFormat::ATTRIBUTE_COORD, RUDOVertexFormat::ATTRIBUTE_NORMAL,
                                      RUDOVertexFormat::ATTRIBUTE_TEX_COORD, RUDOVertexFormat::ATTRIBUTE_COLOR};
    static const uint32_t kTypes[4] = {0, JGL_TYPE_FLOAT, JGL_TYPE_SHORT, JGL_TYPE_UNSIGNED_BYTE};
    RUDOVertexFormat* f = new RUDOVertexFormat();
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t type = (bits >> (4 * i)) & 3, size = 1 + ((bits >> (4 * i + 2)) & 3);
        if (type == 0) continue;
        const bool normalized = type == 3 || (type == 2 && size & 1);
        f->DeclareAttribute(-1, kTypes[type], size, kUses[i], normalized);
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDOGfxMgr::Affirm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint32_t start = data[4];
    const int32_t count = data[5] == 255 ? -1 : data[5];
    {
        JBStrongPtr<RUDOVertexFormat> source(MakeFormat(uint32_t(data[0] | data[1] << 8)));
        JBStrongPtr<RUDOVertexFormat> output(MakeFormat(uint32_t(data[2] | data[3] << 8)));
        JBStrongPtr<RUDOVertexBuffer> vertices(new RUDOVertexBuffer());
        JBByteStream stream(data + 6, size - 6, size - 6);
        vertices->CopyFromStream(stream, size - 6);
        JBStrongPtr<RUDOMesh> mesh(new RUDOMesh());
        mesh->SetVertexBuffer(0, vertices.Get(), source.Get());

        JBStrongPtr<KESPMeshCombiner> combiner(new KESPMeshCombiner());
        combiner->AppendVertices(vertices.Get(), source.Get(), start, count);  // no output format yet
        combiner->SetVertexFormat(output.Get());
        combiner->AppendVertices(vertices.Get(), source.Get(), start, count);
        JBMetaAffine3D<float> mtx;
        mtx.Ident();
        mtx.m[0] = -2.0f;
        combiner->AppendTransform(mtx);
        combiner->mColor.Set(0.5f, 1.0f, 0.25f, 0.75f);
        combiner->AppendMesh(*mesh, 0, start, count);
        combiner->AppendMesh(*mesh, 1, 0, -1);
        JBStrongPtr<RUDOVertexBuffer> combined(new RUDOVertexBuffer());
        combiner->WriteVertexBuffer(*combined);
    }
    JBFuzzLua::Collect();
    return 0;
}
