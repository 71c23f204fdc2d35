// The CPU state cache: composed matrices, inverses and normal matrices
// checked against GLM on random inputs, the stale marks, and the colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "GfxStateTestSupport.h"

using namespace gfxtest;

namespace {

glm::mat4 ToGlm(const JBMatrix4x4& m) { return glm::make_mat4(m.m); }  // both column by column

// The normal matrix of a 4x4 as the cache stores it: inverse transpose of
// the upper 3x3 in a 4x4 with the identity's last row and column.
glm::mat4 GlmNormal(const glm::mat4& m, bool ofInverse) {
    glm::mat3 n = glm::mat3(m);
    n = ofInverse ? glm::transpose(n) : glm::transpose(glm::inverse(n));
    return glm::mat4(n);
}

// The value each of the 48 ids should have, composed by GLM: "A followed
// by B" applies A first, so it is B * A for column vectors.
std::vector<glm::mat4> GlmExpected(const glm::mat4 in[6]) {
    std::vector<glm::mat4> e(48);
    for (int i = 0; i < 6; ++i) e[i] = in[i];
    e[11] = e[3] * e[5];                   // WORLD_TO_CLIP = WORLD_TO_VIEW then VIEW_TO_CLIP
    glm::mat4 clipToWorld = glm::inverse(e[11]);
    e[6] = e[4] * clipToWorld;             // CLIP_TO_DISPLAY
    e[7] = e[11] * e[2];                   // MODEL_TO_CLIP
    e[8] = e[4] * e[2];                    // MODEL_TO_DISPLAY
    e[9] = e[5] * e[2];                    // MODEL_TO_VIEW
    e[10] = e[4] * glm::inverse(e[5]);     // VIEW_TO_DISPLAY
    for (int i = 0; i < 12; ++i) {
        e[12 + i] = glm::inverse(e[i]);
        e[24 + i] = GlmNormal(e[i], false);
        e[36 + i] = GlmNormal(e[i], true);
    }
    return e;
}

JBMatrix4x4 RandomMatrix(std::mt19937& rng) {
    // Strictly diagonally dominant, so every product and inverse stays well
    // conditioned and single precision is enough to compare.
    std::uniform_real_distribution<float> off(-0.5f, 0.5f), diag(3.0f, 5.0f);
    JBMatrix4x4 m;
    for (float& v : m.m) v = off(rng);
    for (int i = 0; i < 4; ++i) m.At(i, i) = (rng() & 1 ? -1.0f : 1.0f) * diag(rng);
    return m;
}

::testing::AssertionResult Near(const JBMatrix4x4& got, const glm::mat4& want) {
    const float* w = glm::value_ptr(want);
    for (int i = 0; i < 16; ++i) {
        const float tol = 1e-4f * std::max(1.0f, std::fabs(w[i]));
        if (!(std::fabs(got.m[i] - w[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << got.m[i] << " want " << w[i];
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

using CpuCacheTest = GfxStateTest;

TEST_F(CpuCacheTest, EveryIdMatchesGlmOnRandomInputs) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 20; ++round) {
        glm::mat4 in[6];
        for (uint32_t id = 0; id < 6; ++id) {
            JBMatrix4x4 m = RandomMatrix(rng);
            state->SetMtx(id, m);
            in[id] = ToGlm(m);
        }
        std::vector<glm::mat4> want = GlmExpected(in);
        // Read in a shuffled order: reads of derived ids compute what they need.
        std::vector<uint32_t> ids(48);
        for (uint32_t i = 0; i < 48; ++i) ids[i] = i;
        std::shuffle(ids.begin(), ids.end(), rng);
        for (uint32_t id : ids) EXPECT_TRUE(Near(state->GetMtx(id), want[id])) << "round " << round << " id " << id;
        EXPECT_EQ(state->GetStaleMask() & ((1ull << 48) - 1), 0u);

        // One input changes: the reads that follow see it, whatever was read before.
        const uint32_t changed = static_cast<uint32_t>(rng() % 6);
        JBMatrix4x4 m = RandomMatrix(rng);
        state->SetMtx(changed, m);
        in[changed] = ToGlm(m);
        want = GlmExpected(in);
        std::shuffle(ids.begin(), ids.end(), rng);
        for (uint32_t id : ids) EXPECT_TRUE(Near(state->GetMtx(id), want[id])) << "after " << changed << " id " << id;
    }
}

TEST_F(CpuCacheTest, StaleMarksPerInput) {
    struct {
        uint32_t id;
        std::vector<uint32_t> stale;
        bool volume;
    } const cases[] = {
        {0, {0}, false},
        {1, {1}, false},
        {2, {2, 7, 8, 9}, false},
        {3, {3, 6, 7, 8, 10, 11}, true},
        {4, {4, 6, 8, 10}, false},
        {5, {5, 6, 7, 9, 10, 11}, true},
    };
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        for (uint32_t id = 0; id < 48; ++id) state->GetMtx(id);
        state->GetViewVolume();
        ASSERT_EQ(state->GetStaleMask(), 0u);
        uint64_t want = 0;
        for (uint32_t id : c.stale) want |= (1ull << id) | (1ull << (id + 12)) | (1ull << (id + 24)) | (1ull << (id + 36));
        if (c.volume) want |= 1ull << 49;
        JBMatrix4x4 m = RandomMatrix(rng);
        state->SetMtx(c.id, m);
        EXPECT_EQ(state->GetStaleMask(), want) << c.id;
        // An identical set changes nothing.
        for (uint32_t id = 0; id < 48; ++id) state->GetMtx(id);
        state->GetViewVolume();
        state->SetMtx(c.id, m);
        EXPECT_EQ(state->GetStaleMask(), 0u) << c.id;
    }
    // Ids above 5 are not settable.
    state->SetMtx(7, RandomMatrix(rng));
    EXPECT_EQ(state->GetStaleMask(), 0u);
}

TEST_F(CpuCacheTest, ACompositeUsedAsBaseStaysStaleUntilItsOwnRead) {
    std::mt19937 rng(99);
    state->SetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX, RandomMatrix(rng));
    state->SetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX, RandomMatrix(rng));
    state->GetMtx(RUDOGfxStateCPUCache::CLIP_TO_WORLD_MTX);
    EXPECT_TRUE(state->GetStaleMask() >> RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX & 1u);
    EXPECT_FALSE(state->GetStaleMask() >> RUDOGfxStateCPUCache::CLIP_TO_WORLD_MTX & 1u);
    state->GetMtx(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
    EXPECT_FALSE(state->GetStaleMask() >> RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX & 1u);
}

TEST_F(CpuCacheTest, SingularMatricesStayAsTheyAre) {
    JBMatrix4x4 zero;
    std::memset(zero.m, 0, sizeof zero.m);
    state->SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, zero);
    const JBMatrix4x4& inverse = state->GetMtx(RUDOGfxStateCPUCache::WORLD_TO_MODEL_MTX);
    for (float v : inverse.m) EXPECT_EQ(v, 0.0f);
    const JBMatrix4x4& normal = state->GetMtx(RUDOGfxStateCPUCache::NORMAL_BASE + 2);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(normal.m[i], 0.0f) << i;
    EXPECT_EQ(normal.m[15], 1.0f);
}

TEST_F(CpuCacheTest, ViewVolumeIsRebuiltAfterAViewChange) {
    state->GetViewVolume();
    EXPECT_FALSE(state->GetStaleMask() >> 49 & 1u);
    JBMatrix4x4 m;
    m.Ident();
    m.Translate(1, 2, 3);
    state->SetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX, m);
    EXPECT_TRUE(state->GetStaleMask() >> 49 & 1u);
    state->GetViewVolume();
    EXPECT_FALSE(state->GetStaleMask() >> 49 & 1u);
}

TEST_F(CpuCacheTest, AffineMatricesWidenToFourByFour) {
    JBMetaAffine3D<float> a;
    for (int i = 0; i < 12; ++i) a.m[i] = static_cast<float>(i + 1);
    state->SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, a);
    const JBMatrix4x4& m = state->GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    const float want[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], want[i]) << i;
}

TEST_F(CpuCacheTest, FinalColourIsPenTimesAmbient) {
    state->SetPenColor(1.0f, 0.5f, 0.5f, 1.0f);
    JBColorVec ambient;
    ambient.Set(0.5f, 1.0f, 1.0f, 1.0f);
    state->SetAmbientColor(ambient);
    const JBColorVec& c = state->GetFinalColor();
    EXPECT_FLOAT_EQ(c.mR, 0.5f);
    EXPECT_FLOAT_EQ(c.mG, 0.5f);
    EXPECT_FLOAT_EQ(c.mB, 0.5f);
    EXPECT_FLOAT_EQ(c.mA, 1.0f);
    // Packed with red lowest, each component times 255 and truncated.
    EXPECT_EQ(state->GetFinalColor32(), 0xFF7F7F7Fu);
    state->SetPenColorRGBA(0x80FF0000u);
    EXPECT_EQ(state->GetFinalColor32() & 0xFF, 0u);
}

TEST_F(CpuCacheTest, NormToWindowMapsClipCornersToTheRectangle) {
    JBMetaRect<float> r;
    r.xMin = 0;
    r.xMax = 640;
    r.yMin = 0;
    r.yMax = 480;
    JBMatrix4x4 m = RUDOGfxState::GetNormToWndMtx(r);
    float a[4] = {-1, 1, 0, 1}, b[4] = {1, -1, 0, 1};
    m.Transform(a);
    m.Transform(b);
    EXPECT_FLOAT_EQ(a[0], 0.0f);
    EXPECT_FLOAT_EQ(a[1], 0.0f);
    EXPECT_FLOAT_EQ(b[0], 640.0f);
    EXPECT_FLOAT_EQ(b[1], 480.0f);
}
