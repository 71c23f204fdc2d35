// The geometry writer's stream edits and its copy of vertex and index
// streams into buffers, over any bytes, as a script hands it streams: the
// buffer copy (`getMesh`, both forms: new buffers held by a mesh, and given
// buffers), the mesh's bounds, then the edits that read vertices through
// the format (snapping, moving, colours, gradients, merging of duplicates)
// and the index offset; the colours inside a region and the light sampled
// from an image by each vertex's normal.
//
// Input: a 4-byte header, then the vertex bytes, then the index bytes.
//   0     bits 0-1 vertex format (xy, xyz + normal, xyz + colour, xy shorts),
//         bit 2 index size 2 (else 4), bits 3-7 the edits' step, in eighths
//   1-2   vertex byte count (u16, clamped to what follows)
//   3     the index offset (signed)
#include <algorithm>
#include <cstdint>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBColorVec.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-vector/RUDOGeometryWriter.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"
#include "testing/JBFuzzLua.h"

namespace {

RUDOVertexFormat* MakeFormat(uint32_t kind) {
    RUDOVertexFormat* f = new RUDOVertexFormat();
    switch (kind) {
        case 0: f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_COORD, false); break;
        case 1:
            f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
            f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
            break;
        case 2:
            f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
            f->DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
            break;
        default: f->DeclareAttribute(-1, JGL_TYPE_SHORT, 2, RUDOVertexFormat::ATTRIBUTE_COORD, false); break;
    }
    return f;
}

// A writable copy of the bytes, its cursor at the start.
void Fill(JBMemStream& stream, const uint8_t* data, size_t size) {
    stream.WriteBytes(data, size);
    stream.SetCursor(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDOGfxMgr::Affirm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const size_t vertexBytes = std::min<size_t>(size_t(data[1] | data[2] << 8), size - 4);
    const uint8_t* vertexData = data + 4;
    const uint8_t* indexData = vertexData + vertexBytes;
    const size_t indexBytes = size - 4 - vertexBytes;
    const uint32_t indexSize = (data[0] & 4) ? 2 : 4;
    const float step = (data[0] >> 3) / 8.0f;
    const int32_t offset = int8_t(data[3]);
    {
        JBStrongPtr<RUDOVertexFormat> format(MakeFormat(data[0] & 3));
        JBByteStream vertices(vertexData, vertexBytes, vertexBytes);
        JBByteStream indices(indexData, indexBytes, indexBytes);
        JBStrongPtr<RUDOMesh> mesh(
            RUDOGeometryWriter::GetMesh(*format, vertices, vertexBytes, indices, indexBytes, indexSize));
        mesh->CountSafeElements(~uint64_t(0));
        JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
        JBStrongPtr<RUDOIndexBuffer> ib(new RUDOIndexBuffer());
        RUDOGeometryWriter::WriteBuffers(*format, vertices, vertexBytes / 2, indices, indexBytes / 2, *vb, *ib,
                                         indexSize ^ 6);

        JBMemStream edited;
        Fill(edited, vertexData, vertexBytes);
        RUDOGeometryWriter::SnapCoords(*format, edited, vertexBytes, step, step * 2, 0.0f);
        edited.SetCursor(0);
        RUDOGeometryWriter::TranslateCoords(*format, edited, vertexBytes, step, -step, 1.0f);
        JBColorVec red, blue;
        red.Set(1.0f, 0.0f, 0.0f, 0.5f);
        blue.Set(0.0f, 0.0f, 1.0f, 1.0f);
        for (uint32_t mode = 0; mode < 5; ++mode) {
            edited.SetCursor(0);
            RUDOGeometryWriter::ApplyColor(*format, edited, vertexBytes, mode, red);
        }
        edited.SetCursor(0);
        RUDOGeometryWriter::ApplyLinearGradient(*format, edited, vertexBytes, RUDOGeometryWriter::COLOR_MULTIPLY,
                                                {0.0f, 0.0f, 0.0f}, {step, 1.0f, 0.0f}, red, blue, true, false);
        JBStrongPtr<RUDORegion> region(new RUDORegion());
        region->ReservePolygons(1);
        const JBMetaVec2D<float> square[4] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}};
        region->GetPolygon(0).SetVertices(square, 4);
        region->Bless();
        edited.SetCursor(0);
        RUDOGeometryWriter::ApplyColor(*format, edited, vertexBytes, RUDOGeometryWriter::COLOR_ADD, *region, step,
                                       blue);
        JBStrongPtr<RUDOImage> light(new RUDOImage());
        light->Init(4, 2, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        light->FillRect(RUDOImage::Rect{0, 2, 0, 2}, 0xFF8040C0u);
        for (const bool gradient : {false, true}) {
            edited.SetCursor(0);
            RUDOGeometryWriter::ApplyLightFromImage(*format, edited, vertexBytes, RUDOGeometryWriter::COLOR_MULTIPLY,
                                                    *light, gradient, 0.25f, 1.0f, {0.0f, 0.0f, 0.0f},
                                                    {step, 0.0f, 1.0f});
        }
        JBMemStream editedIndices;
        Fill(editedIndices, indexData, indexBytes);
        RUDOGeometryWriter::OffsetIndices(editedIndices, indexBytes, offset);
        edited.SetCursor(0);
        editedIndices.SetCursor(0);
        RUDOGeometryWriter::PruneVertices(*format, edited, editedIndices);
        JBMemStream noIndices;
        edited.SetCursor(0);
        RUDOGeometryWriter::PruneVertices(*format, edited, noIndices);
    }
    JBFuzzLua::Collect();
    return 0;
}
