// A mesh over vertex and index buffers filled from any bytes, as a script
// fills them from streams, and every question a mesh answers about its
// primitives: picks (2D and 3D points), ray casts, outlines, coordinates,
// and both spatial trees.
//
// Input: an 8-byte header, then the vertex bytes, then the index bytes.
//   0     primitive type (one of the seven, or a value that is none)
//   1     bits 0-1 vertex format (xy, xyz, xyz + colour, xy shorts),
//         bits 2-3 index size (none, 2, 4, 2 read from 4-byte source)
//   2-3   vertex byte count (u16, clamped to what follows)
//   4-5   total elements (u16)
//   6, 7  the query point and ray origin, in eighths about the origin
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"
#include "testing/JBFuzzLua.h"

namespace {

const uint32_t kPrimTypes[8] = {JGL_PRIM_POINTS,    JGL_PRIM_LINES,          JGL_PRIM_LINE_LOOP,    JGL_PRIM_LINE_STRIP,
                                JGL_PRIM_TRIANGLES, JGL_PRIM_TRIANGLE_STRIP, JGL_PRIM_TRIANGLE_FAN, 0};

RUDOVertexFormat* MakeFormat(uint32_t kind) {
    RUDOVertexFormat* f = new RUDOVertexFormat();
    switch (kind) {
        case 0: f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_COORD, false); break;
        case 1: f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false); break;
        case 2:
            f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
            f->DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
            break;
        default: f->DeclareAttribute(-1, JGL_TYPE_SHORT, 2, RUDOVertexFormat::ATTRIBUTE_COORD, false); break;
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
    if (size < 8) return 0;
    const uint32_t vertexBytes = std::min<uint32_t>(uint32_t(data[2] | data[3] << 8), uint32_t(size - 8));
    const float px = (int(data[6]) - 128) / 8.0f, py = (int(data[7]) - 128) / 8.0f;
    {
        JBStrongPtr<RUDOMesh> mesh(new RUDOMesh());
        JBStrongPtr<RUDOVertexFormat> format(MakeFormat(data[1] & 3));
        JBStrongPtr<RUDOVertexBuffer> vertices(new RUDOVertexBuffer());
        JBByteStream vertexStream(data + 8, vertexBytes, vertexBytes);
        vertices->CopyFromStream(vertexStream, vertexBytes);
        mesh->SetVertexBuffer(0, vertices.Get(), format.Get());
        const uint32_t indexKind = (data[1] >> 2) & 3;
        if (indexKind != 0) {
            JBStrongPtr<RUDOIndexBuffer> indices(new RUDOIndexBuffer());
            indices->SetIndexSize(indexKind == 2 ? 4 : 2);
            const size_t n = size - 8 - vertexBytes;
            JBByteStream indexStream(data + 8 + vertexBytes, n, n);
            indices->CopyFromStream(indexStream, n, indexKind == 3 ? 4 : indices->GetIndexSize());
            mesh->SetIndexBuffer(indices.Get());
        }
        mesh->mPrimType = kPrimTypes[data[0] & 7];
        mesh->mTotalElements = uint32_t(data[4] | data[5] << 8);
        // Left, top, right, bottom, back, front: the pick's bounds test
        // lets every query point in (a box upside down in Y would refuse all).
        JBBox box;
        box.Init(-16, 16, 16, -16, -16, 16);
        mesh->SetBounds(box);

        std::vector<uint32_t> hits;
        mesh->GetPrimsForPoint({px, py, 0}, false, 0, ~0u, hits);
        mesh->GetPrimsForPoint({px, py, 0.5f}, true, 0, ~0u, hits);
        float t = 0;
        JBMetaVec3D<float> point;
        mesh->IntersectRay({px, py, 8}, {0.25f, -0.125f, -1}, t, point);
        // The polygon tesselator library crashes on some near-degenerate
        // triangles (coordinates of 1e-12 beside ones of 2), inside the
        // library: an open fault that the region path cannot yet guard. Its
        // call is taken only on request (JB_FUZZ_MESH_REGIONS=1, for long runs
        // by hand) so that CI's runs keep checking the trees, picks and rays.
        static const bool regions = std::getenv("JB_FUZZ_MESH_REGIONS") != nullptr;
        if (regions) {
            JBStrongPtr<RUDORegion> region(new RUDORegion());
            mesh->GetRegionForPrims(0, 64, *region);
        }
        JBMemStream coords;
        mesh->ReadPrimCoords(coords, 0, 64);
        mesh->BuildQuadTree(0);
        mesh->BuildTernaryTree(0, RUDOMesh::AXIS_MASK_ALL, 1 + (data[0] >> 3));
        mesh->BuildTernaryTree(0, RUDOMesh::X_AXIS_MASK | RUDOMesh::Y_AXIS_MASK, 4);
        mesh->CountSafeElements(~uint64_t(0));
    }
    JBFuzzLua::Collect();
    return 0;
}
