// What both ways of drawing a skeleton share: an attachment's world
// vertices, indices and texture coordinates, the blend mode of a slot, and
// writing triangles into the graphics state's vertex stream.
#pragma once

#include <cstdint>
#include <vector>

struct skSlot;
class RUDOGfxState;
struct RUDOBlendMode;

// Room for 100 world vertices, the size drawing works in without
// allocating; a larger attachment is drawn from a buffer of the drawing
// thread that grows to its size (once).
constexpr int kSpineScratchVertices = 100;

struct RUDOSpineSlotGeometry {
    const float* world = nullptr;  // x, y pairs, skeleton space
    const float* uvs = nullptr;    // pairs per vertex
    const int* indices = nullptr;
    int indexCount = 0;
    int vertexCount = 0;
};

// One slot as the render thread draws it in the two-thread loop: its
// geometry, blend mode and colour copied at the render-state hand-over, so
// the draw never reads the pose the update thread is changing.
struct RUDOSpineCapturedSlot {
    std::vector<float> world;
    std::vector<float> uvs;
    std::vector<int> indices;
    int vertexCount = 0;
    int blendMode = 0;
    float color[4] = {1, 1, 1, 1};

    // Copies the geometry (the containers keep their storage between captures).
    void Take(const RUDOSpineSlotGeometry& geometry);
    RUDOSpineSlotGeometry Geometry() const;
};

// False for slots with nothing drawable (no attachment, a bounding box).
// `regionOrder` picks the region's triangles: 0 1 2, 2 3 0 (the simple
// skeleton's) or 0 1 3, 1 2 3 (the slot prop's).
bool RUDOSpineComputeSlotGeometry(const skSlot* slot, bool slotPropOrder, RUDOSpineSlotGeometry* out);
// The material stack's state to the GPU, with the deck shader when the
// materials name none.
void RUDOSpineLoadMaterial();
// The blend mode of a runtime blend-mode value; false for an unknown value.
bool RUDOSpineBlendMode(int mode, RUDOBlendMode* out);
// One primitive of triangles: whole triangles of the indices, each vertex
// (x, y, 0, 1), its texture coordinates and `color`.
void RUDOSpineWriteTriangles(RUDOGfxState& state, const RUDOSpineSlotGeometry& geometry, uint32_t color);
