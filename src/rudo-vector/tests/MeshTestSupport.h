// What the mesh tests share: a mesh built from plain coordinate lists (an
// XYZ float format at slot 0, optionally indexed) inside a Lua test context
// with the graphics manager, so that buffers and meshes live as in a game.
#pragma once

#include <cstring>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-vector/RUDOMesh.h"

namespace meshtest {

// Written through the stream, so that the cursor marks the bytes to upload.
inline void FillBuffer(RUDOGfxBuffer& b, const void* bytes, size_t size) {
    b.Reserve(size);
    b.SetCursor(0);
    if (size) b.WriteBytes(bytes, size);
}

// `xyz`: three floats per vertex (or the bytes of `format`'s vertices);
// with `indices`, 32-bit (or 16-bit) indices.
inline JBStrongPtr<RUDOMesh> MakeMesh(const std::vector<float>& xyz, const std::vector<uint32_t>* indices,
                                      uint32_t primType, uint32_t totalElements, uint32_t indexSize = 4,
                                      RUDOVertexFormat* vertexFormat = nullptr) {
    JBStrongPtr<RUDOVertexFormat> format(vertexFormat ? vertexFormat : new RUDOVertexFormat());
    if (!vertexFormat) format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    FillBuffer(*vb, xyz.data(), xyz.size() * sizeof(float));
    JBStrongPtr<RUDOMesh> mesh(new RUDOMesh());
    mesh->SetVertexBuffer(0, vb, format);
    if (indices) {
        JBStrongPtr<RUDOIndexBuffer> ib(new RUDOIndexBuffer());
        ib->SetIndexSize(indexSize);
        if (indexSize == 2) {
            std::vector<uint16_t> narrow(indices->begin(), indices->end());
            FillBuffer(*ib, narrow.data(), narrow.size() * 2);
        } else {
            FillBuffer(*ib, indices->data(), indices->size() * 4);
        }
        mesh->SetIndexBuffer(ib);
    }
    mesh->mPrimType = primType;
    mesh->mTotalElements = totalElements;
    return mesh;
}

// Bounds wide enough for every coordinate the tests use.
inline void WideBounds(RUDOMesh& mesh) {
    JBBox box;
    box.mMin = {-1e6f, -1e6f, -1e6f};
    box.mMax = {1e6f, 1e6f, 1e6f};
    mesh.SetBounds(box);
}

class MeshTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOGfxMgr::Affirm();
    }
};

}  // namespace meshtest
