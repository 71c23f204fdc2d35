// Slot geometry and the triangle writer shared by the two skeleton draws.
#include "rudo-skeleton/RUDOSpineDraw.h"

#include <vector>

#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "skeleton-runtime/SkRuntime.h"

namespace {
// Corner orders for the two triangles of a region's quad. The first table splits it along the
// diagonal 0-2, the second along 1-3.
const int kSpineRegionSimple[6] = {0, 1, 2, 2, 3, 0};
const int kSpineRegionSlot[6] = {0, 1, 3, 1, 2, 3};

// Gives the calling thread's work buffer: the fixed one up to 200 floats (100 vertices), beyond
// that a vector that grows and never shrinks. The next call on the same thread may hand out the
// same memory again, so a result must be used or copied before another is asked for.
float* SpineScratch(int floats) {
    thread_local float fixed[2 * kSpineScratchVertices];
    thread_local std::vector<float> large;
    if (floats <= 2 * kSpineScratchVertices) return fixed;
    if (large.size() < static_cast<size_t>(floats)) large.resize(static_cast<size_t>(floats));
    return large.data();
}
}  // namespace

// Fills out only when it returns true. The world pointer leads into the thread's scratch buffer
// and the texture coordinates into the attachment itself, so the result holds until the next slot
// is computed on this thread and only while the attachment lives. RUDOSpineCapturedSlot::Take
// makes a copy that lasts longer.
bool RUDOSpineComputeSlotGeometry(const skSlot* slot, bool slotPropOrder, RUDOSpineSlotGeometry* out) {
    const skAttachment* a = slot ? slot->attachment : nullptr;
    if (!a) return false;
    switch (a->type) {
        case SK_ATTACHMENT_REGION: {
            auto* r = reinterpret_cast<const skRegionAttachment*>(a);
            float* world = SpineScratch(8);
            skRegionAttachment_computeWorldVertices(r, slot->bone, world);
            out->world = world;
            out->uvs = r->uvs;
            out->indices = slotPropOrder ? kSpineRegionSlot : kSpineRegionSimple;
            out->indexCount = 6;
            out->vertexCount = 4;
            return true;
        }
        case SK_ATTACHMENT_MESH: {
            auto* m = reinterpret_cast<const skMeshAttachment*>(a);
            // verticesCount counts floats, not vertices: a mesh of 4 vertices has 8, hence the
            // halving for vertexCount below.
            float* world = SpineScratch(m->verticesCount);
            skMeshAttachment_computeWorldVertices(m, slot, world);
            out->world = world;
            out->uvs = m->uvs;
            out->indices = m->triangles;
            out->indexCount = m->trianglesCount;
            out->vertexCount = m->verticesCount / 2;
            return true;
        }
        case SK_ATTACHMENT_WEIGHTED_MESH: {
            auto* m = reinterpret_cast<const skWeightedMeshAttachment*>(a);
            // The buffer is sized by the texture coordinates, two floats per vertex, which matches
            // the x, y pairs written for each vertex.
            float* world = SpineScratch(m->uvsCount);
            skWeightedMeshAttachment_computeWorldVertices(m, slot, world);
            out->world = world;
            out->uvs = m->uvs;
            out->indices = m->triangles;
            out->indexCount = m->trianglesCount;
            out->vertexCount = m->uvsCount / 2;
            return true;
        }
        default: return false;
    }
}

// Copies the geometry alone; blendMode and color keep what they held, so whoever captures a slot
// sets them separately.
void RUDOSpineCapturedSlot::Take(const RUDOSpineSlotGeometry& g) {
    vertexCount = g.vertexCount;
    world.assign(g.world, g.world + 2 * g.vertexCount);
    uvs.assign(g.uvs, g.uvs + 2 * g.vertexCount);
    indices.assign(g.indices, g.indices + g.indexCount);
}

// The result borrows this object's vectors, so it is good only until the next Take or the end of
// the captured slot.
RUDOSpineSlotGeometry RUDOSpineCapturedSlot::Geometry() const {
    RUDOSpineSlotGeometry g;
    g.world = world.data();
    g.uvs = uvs.data();
    g.indices = indices.data();
    g.indexCount = static_cast<int>(indices.size());
    g.vertexCount = vertexCount;
    return g;
}

void RUDOSpineLoadMaterial() {
    if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) {
        materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        materials->LoadGfxState();
    }
}

// An unknown mode leaves out untouched, so a caller can rely on the value it had before. In normal
// mode a source alpha of 0.25 gives a quarter of the source plus three quarters of what is already
// drawn.
bool RUDOSpineBlendMode(int mode, RUDOBlendMode* out) {
    switch (mode) {
        case SK_BLEND_NORMAL:
            out->Init(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, JGL_BLEND_MODE_ADD);
            return true;
        case SK_BLEND_ADDITIVE:
            out->Init(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE, JGL_BLEND_MODE_ADD);
            return true;
        case SK_BLEND_MULTIPLY:
            out->Init(JGL_BLEND_FACTOR_DST_COLOR, JGL_BLEND_FACTOR_ZERO, JGL_BLEND_MODE_ADD);
            return true;
        case SK_BLEND_SCREEN:
            // Source plus destination times (1 - source): 0.5 over 0.5 gives 0.75, so the result
            // brightens without passing 1.
            out->Init(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, JGL_BLEND_MODE_ADD);
            return true;
        default: return false;
    }
}

void RUDOSpineWriteTriangles(RUDOGfxState& state, const RUDOSpineSlotGeometry& g, uint32_t color) {
    // Integer division drops an incomplete last triangle: 7 indices give 6 vertices. The count
    // must be settled here because BeginPrim is told it before the vertices are written.
    const int count = g.indexCount / 3 * 3;
    if (count <= 0 || !state.BeginPrim(JGL_PRIM_TRIANGLES, static_cast<uint32_t>(count), 0)) return;
    for (int i = 0; i < count; ++i) {
        int k = g.indices[i];
        if (k < 0 || k >= g.vertexCount) k = 0;  // indices were checked at load; stay inside anyway
        state.WriteVtx(g.world[2 * k], g.world[2 * k + 1], 0.0f, 1.0f);
        state.WriteUV(g.uvs[2 * k], g.uvs[2 * k + 1]);
        state.WriteColor32(color);
    }
    state.EndPrim();
}
