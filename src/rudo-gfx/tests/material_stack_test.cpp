// Material state, the material stack, batches, switches and the batch
// holder, natively: composition where the outer frame wins and a batch's own
// material beats its parent's, pops that undo exactly their push, unit
// textures kept per unit, switch selection by masks, parents and sub-batches
// that would loop refused, and what LoadGfxState hands the GPU cache as the
// recording interface sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GfxStateTestSupport.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace gfxtest;

namespace {

class MatStackTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(MatStackTexture)
    MatStackTexture() { JB_RTTI_INIT(RUDOTextureBase); }
    ~MatStackTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        mTexture = ActiveGfx()->CreateTexture(JBGfxTextureDesc());
        ActiveGfx()->BindTexture(mTexture.Resource());
        return true;
    }
};

// What the current state reads: every field and the two unit textures used below.
struct MatSnapshot {
    uint32_t setMask;
    RUDOShader* shader;
    RUDOTextureBase* texture;
    uint32_t equation, source, dest;
    uint32_t cull, depthTest;
    bool depthMask;
    uint8_t colorMask;
    uint32_t stencilFunc;
    bool drawEnabled;
    RUDOTextureBase* unit1;
    RUDOTextureBase* unit2;
    bool operator==(const MatSnapshot& o) const {
        return setMask == o.setMask && shader == o.shader && texture == o.texture && equation == o.equation &&
               source == o.source && dest == o.dest && cull == o.cull && depthTest == o.depthTest &&
               depthMask == o.depthMask && colorMask == o.colorMask && stencilFunc == o.stencilFunc &&
               drawEnabled == o.drawEnabled && unit1 == o.unit1 && unit2 == o.unit2;
    }
};

MatSnapshot MatSnap(const RUDOMaterialMgr& m) {
    return {m.mSetMask, m.mShader.Get(), m.mTexture.Get(), m.mBlendMode.mEquation, m.mBlendMode.mSourceFactor,
            m.mBlendMode.mDestFactor, m.mCullMode, m.mDepthTest, m.mDepthMask, m.mColorMask, m.mStencilMode.mFunc,
            m.mDrawEnabled,
            // GetTexture falls back to the current texture: compare unit entries only.
            m.GetTexture(1) == m.mTexture.Get() ? nullptr : m.GetTexture(1),
            m.GetTexture(2) == m.mTexture.Get() ? nullptr : m.GetTexture(2)};
}

RUDOBlendMode MatBlend(uint32_t eq, uint32_t src, uint32_t dst) {
    RUDOBlendMode b;
    b.SetBlend(eq, src, dst);
    return b;
}

class MaterialStackTest : public GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        mats = RUDOMaterialMgr::Affirm();
        for (auto& t : tex) {
            t = new MatStackTexture();
            t->FinishInit();
        }
        shaderA = new RUDOShader();
        shaderB = new RUDOShader();
    }
    void TearDown() override {
        for (auto& t : tex) t.Release();
        shaderA.Release();
        shaderB.Release();
        GfxStateTest::TearDown();
    }
    RUDOMaterialMgr* mats = nullptr;
    JBStrongPtr<MatStackTexture> tex[4];
    JBStrongPtr<RUDOShader> shaderA, shaderB;
};

}  // namespace

RUDO_LUA_FACE(MatStackTexture) {}

TEST_F(MaterialStackTest, StateBitsDefaultsAndResets) {
    RUDOMaterialBase m;
    EXPECT_EQ(m.mSetMask, 0u);
    EXPECT_EQ(m.mColorMask, 15);
    EXPECT_TRUE(m.mDrawEnabled);
    EXPECT_EQ(m.mBlendMode.mEquation, 0x7000000Bu);
    EXPECT_EQ(m.mBlendMode.mSourceFactor, 0x70000002u);
    EXPECT_EQ(m.mBlendMode.mDestFactor, 0x70000005u);
    EXPECT_EQ(m.mStencilMode.mMask, 255u);
    EXPECT_EQ(m.mStencilMode.mDepthPass, 0x700000AFu);

    // A shader sets its bit, none clears it; the previous one is let go.
    const uint32_t before = shaderA->GetRefCount();
    m.SetShader(shaderA);
    EXPECT_EQ(m.mSetMask, 0x40u);
    EXPECT_EQ(shaderA->GetRefCount(), before + 1);
    m.SetShader(nullptr);
    EXPECT_EQ(m.mSetMask, 0u);
    EXPECT_EQ(shaderA->GetRefCount(), before);

    // Clearing keeps the stored value.
    m.SetCullMode(JGL_CULL_BACK);
    m.ClearCullMode();
    EXPECT_EQ(m.mSetMask, 0u);
    EXPECT_EQ(m.mCullMode, JGL_CULL_BACK);

    // Mask 0x30: stencil and colour mask back to their defaults, others kept.
    RUDOStencilMode s;
    s.mFunc = JGL_STENCIL_EQUAL;
    m.SetStencilMode(s);
    m.SetColorMask(true, false, false, false);
    m.SetDepthTest(JGL_DEPTH_LESS);
    m.ResetFields(0x30);
    EXPECT_EQ(m.mSetMask, 0x08u);
    EXPECT_EQ(m.mStencilMode.mFunc, 0u);
    EXPECT_EQ(m.mColorMask, 15);
    EXPECT_EQ(m.mDepthTest, JGL_DEPTH_LESS);

    // 0x1FF and a full reset agree.
    RUDOMaterialBase a, b;
    for (RUDOMaterialBase* x : {&a, &b}) {
        x->SetShader(shaderA);
        x->SetTexture(tex[0]);
        x->SetCullMode(JGL_CULL_FRONT);
        x->SetDrawEnabled(false);
    }
    a.ResetFields(0x1FF);
    b.Reset();
    for (RUDOMaterialBase* x : {&a, &b}) {
        EXPECT_EQ(x->mSetMask, 0u);
        EXPECT_EQ(x->mShader.Get(), nullptr);
        EXPECT_EQ(x->mTexture.Get(), nullptr);
        EXPECT_EQ(x->mCullMode, 0u);
        EXPECT_TRUE(x->mDrawEnabled);
    }
}

TEST_F(MaterialStackTest, UnitTexturesAndLights) {
    RUDOMaterial m;
    m.SetTexture(tex[0]);
    EXPECT_EQ(m.GetUnitTexture(0), tex[0].Get());  // unit 0 falls back to the base texture
    EXPECT_EQ(m.GetUnitTexture(1), nullptr);
    EXPECT_EQ(m.GetUnitTexture(32), tex[0].Get());  // units past the table: the base texture
    m.SetUnitTexture(1, tex[1]);
    m.SetUnitTexture(1, tex[2]);   // replaces
    m.SetUnitTexture(40, tex[3]);  // ignored
    EXPECT_EQ(m.GetUnitTexture(1), tex[2].Get());
    EXPECT_EQ(m.GetUnitTextures().size(), 1u);
    m.SetUnitTexture(1, nullptr);
    EXPECT_EQ(m.GetUnitTexture(1), nullptr);

    // Lights are nodes of the simulation area; the material only holds them.
    JBStrongPtr<RUDOLuaObject> light(new RUDOLuaObject());
    m.SetLight(3, light);
    m.SetLight(256, light);  // ignored
    EXPECT_EQ(m.GetLight(3), light.Get());
    EXPECT_EQ(m.GetLight(256), nullptr);
    EXPECT_EQ(light->GetRefCount(), 2u);
    m.SetLight(3, nullptr);
    EXPECT_EQ(light->GetRefCount(), 1u);
}

// Each case pushes an outer and an inner material and says what the
// current state reads inside the inner frame; after the inner pop the
// state must be what it was before the inner push, and after the outer pop
// empty again.
TEST_F(MaterialStackTest, CompositionTable) {
    struct Case {
        const char* what;
        std::function<void(RUDOMaterial&)> outer, inner;
        std::function<void(const RUDOMaterialMgr&)> inside;
    };
    const Case cases[] = {
        {"the outer blend mode stays",
         [&](RUDOMaterial& m) {
             m.SetBlendMode(MatBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE));
             m.SetShader(shaderA);
         },
         [&](RUDOMaterial& m) {
             m.SetBlendMode(MatBlend(JGL_BLEND_MODE_MAX, JGL_BLEND_FACTOR_ZERO, JGL_BLEND_FACTOR_ZERO));
         },
         [&](const RUDOMaterialMgr& s) {
             EXPECT_EQ(s.mBlendMode.mEquation, JGL_BLEND_MODE_ADD);
             EXPECT_EQ(s.mBlendMode.mSourceFactor, JGL_BLEND_FACTOR_SRC_ALPHA);
             EXPECT_EQ(s.mShader.Get(), shaderA.Get());
             EXPECT_EQ(s.mSetMask, 0x41u);
         }},
        {"outer depth test, inner cull mode", [&](RUDOMaterial& m) { m.SetDepthTest(JGL_DEPTH_LESS); },
         [&](RUDOMaterial& m) {
             m.SetDepthTest(JGL_DEPTH_GREATER);
             m.SetCullMode(JGL_CULL_BACK);
         },
         [&](const RUDOMaterialMgr& s) {
             EXPECT_EQ(s.mDepthTest, JGL_DEPTH_LESS);
             EXPECT_EQ(s.mCullMode, JGL_CULL_BACK);
             EXPECT_EQ(s.mSetMask, 0x0Au);
         }},
        {"fields the outer leaves unset come from the inner", [&](RUDOMaterial& m) { m.SetDrawEnabled(false); },
         [&](RUDOMaterial& m) {
             m.SetDrawEnabled(true);
             m.SetTexture(tex[1]);
             m.SetColorMask(false, true, false, true);
             m.SetDepthMask(true);
         },
         [&](const RUDOMaterialMgr& s) {
             EXPECT_FALSE(s.mDrawEnabled);
             EXPECT_EQ(s.mTexture.Get(), tex[1].Get());
             EXPECT_EQ(s.mColorMask, 0x0A);
             EXPECT_TRUE(s.mDepthMask);
         }},
        {"nested unit textures: the outer frame's stay",
         [&](RUDOMaterial& m) {
             m.SetUnitTexture(1, tex[1]);
             m.SetUnitTexture(2, tex[2]);
         },
         [&](RUDOMaterial& m) {
             m.SetUnitTexture(1, tex[3]);
             m.SetUnitTexture(2, tex[3]);
         },
         [&](const RUDOMaterialMgr& s) {
             EXPECT_EQ(s.GetTexture(1), tex[1].Get());
             EXPECT_EQ(s.GetTexture(2), tex[2].Get());
         }},
        {"an inner unit the outer leaves free", [&](RUDOMaterial& m) { m.SetUnitTexture(1, tex[1]); },
         [&](RUDOMaterial& m) { m.SetUnitTexture(2, tex[2]); },
         [&](const RUDOMaterialMgr& s) {
             EXPECT_EQ(s.GetTexture(1), tex[1].Get());
             EXPECT_EQ(s.GetTexture(2), tex[2].Get());
         }},
    };
    const MatSnapshot empty = MatSnap(*mats);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RUDOMaterial outer, inner;
        c.outer(outer);
        c.inner(inner);
        mats->Push(&outer);
        const MatSnapshot before = MatSnap(*mats);
        mats->Push(&inner);
        c.inside(*mats);
        mats->Pop();
        EXPECT_TRUE(MatSnap(*mats) == before);
        mats->Pop();
        EXPECT_TRUE(MatSnap(*mats) == empty);
        EXPECT_EQ(mats->mSetMask, 0u);
        EXPECT_EQ(mats->GetDepth(), 0u);
    }
    // Popping an empty stack does nothing.
    mats->Pop();
    EXPECT_TRUE(MatSnap(*mats) == empty);
}

TEST_F(MaterialStackTest, UnitTexturesOfOneFrameAndTheirClearing) {
    // Two materials composed into one frame: the later replaces the earlier
    // on a unit the frame set; one pop clears both units.
    RUDOMaterial a, b;
    a.SetUnitTexture(1, tex[1]);
    b.SetUnitTexture(1, tex[2]);
    b.SetUnitTexture(5, tex[3]);
    mats->Push(&a);
    mats->Compose(b);
    EXPECT_EQ(mats->GetTexture(1), tex[2].Get());
    EXPECT_EQ(mats->GetTexture(5), tex[3].Get());
    // A unit no material holds, and ids outside the units, read the current texture.
    RUDOMaterial base;
    base.SetTexture(tex[0]);
    mats->Compose(base);
    EXPECT_EQ(mats->GetTexture(7), tex[0].Get());
    EXPECT_EQ(mats->GetTexture(0x80000000u), tex[0].Get());
    mats->Pop();
    EXPECT_EQ(mats->GetTexture(1), nullptr);
    EXPECT_EQ(mats->GetTexture(5), nullptr);
    // Steady state: the same pushes again reuse what the stacks already have.
    for (int i = 0; i < 3; ++i) {
        mats->Push(&a);
        mats->Push(&b);
        EXPECT_EQ(mats->GetTexture(1), tex[1].Get());
        EXPECT_EQ(mats->GetTexture(5), tex[3].Get());
        mats->Pop();
        EXPECT_EQ(mats->GetTexture(5), nullptr);
        mats->Pop();
    }
}

TEST_F(MaterialStackTest, BatchesParentsAndDefaultShader) {
    JBStrongPtr<RUDOMaterialBatch> own(new RUDOMaterialBatch()), parent(new RUDOMaterialBatch());
    own->SetTexture(0, tex[1]);
    parent->SetTexture(0, tex[2]);
    parent->Affirm(0)->SetShader(shaderB);
    ASSERT_TRUE(own->SetParent(parent));
    mats->PushBatch(own, 0);
    EXPECT_EQ(mats->mTexture.Get(), tex[1].Get());
    EXPECT_EQ(mats->mShader.Get(), shaderB.Get());
    // The material's shader is kept; a frame without one gets the built-in.
    mats->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    EXPECT_EQ(mats->mShader.Get(), shaderB.Get());
    mats->Pop();
    mats->PushBatch(nullptr, 0);
    mats->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    EXPECT_EQ(mats->mShader.Get(), RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER));
    mats->Pop();
    EXPECT_EQ(mats->mShader.Get(), nullptr);

    // Index runs: size 2 over three materials serves 0 0 1 1 2 2 0 ...; size 0 always the first.
    JBStrongPtr<RUDOMaterialBatch> runs(new RUDOMaterialBatch());
    EXPECT_EQ(runs->GetMaterial(0), nullptr);
    runs->Reserve(3);
    runs->SetIndexBatchSize(2);
    const uint32_t expect[] = {0, 0, 1, 1, 2, 2, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(runs->GetMaterial(i), runs->At(expect[i])) << i;
    runs->SetIndexBatchSize(0);
    EXPECT_EQ(runs->GetMaterial(5), runs->At(0));
}

TEST_F(MaterialStackTest, SwitchSelection) {
    JBStrongPtr<RUDOMaterialBatch> two(new RUDOMaterialBatch()), three(new RUDOMaterialBatch()),
        four(new RUDOMaterialBatch()), fallback(new RUDOMaterialBatch());
    for (RUDOMaterialBatch* b : {two.Get(), three.Get(), four.Get(), fallback.Get()}) b->Reserve(1);
    JBStrongPtr<RUDOMaterialBatchSwitch> sw(new RUDOMaterialBatchSwitch());
    sw->ReserveSubBatches(4);
    sw->SetSubBatch(0, nullptr, 0xFFFFFFFFu);  // an empty entry is passed over
    sw->SetSubBatch(1, two, 2);
    sw->SetSubBatch(2, three, 3);
    sw->SetSubBatch(3, four, 4);
    sw->SetSubBatch(4, fallback, 1);  // past the count: ignored
    sw->SetDefaultSubBatch(fallback);
    struct Case {
        uint32_t mask;
        bool own;
        RUDOMaterialBatch* expect;
    } const cases[] = {
        {2, false, two},                             // shares bit 1 with the entry of mask 2 first
        {3, false, two},                             // 3 shares with 2 already
        {1, false, three},                           // only mask 3 has bit 0
        {4, false, four},                            //
        {8, false, fallback},                        // none: the default
        {0xFFFFFFFFu, false, two}, {4, true, four},  // the own mask, whatever the global
        {1, true, three},          {16, true, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        if (c.own) {
            mats->SetSwitchMask(2);  // must not count
            sw->SetOwnSwitchMask(c.mask);
        } else {
            sw->ClearOwnSwitchMask();
            mats->SetSwitchMask(c.mask);
        }
        EXPECT_EQ(sw->GetActiveSubBatch(), c.expect);
        EXPECT_EQ(sw->GetMaterial(0), c.expect->At(0));
    }
    // The same batch again keeps its mask.
    sw->ClearOwnSwitchMask();
    sw->SetSubBatch(1, two, 0xFFFFFFFFu);
    mats->SetSwitchMask(1);
    EXPECT_EQ(sw->GetActiveSubBatch(), three.Get());
    // A switch contributes its active sub-batch, then its own parent (not the sub-batch's).
    JBStrongPtr<RUDOMaterialBatch> switchParent(new RUDOMaterialBatch()), subParent(new RUDOMaterialBatch());
    switchParent->Affirm(0)->SetCullMode(JGL_CULL_FRONT);
    subParent->Affirm(0)->SetDepthTest(JGL_DEPTH_LESS);
    three->Affirm(0)->SetTexture(tex[1]);
    three->SetParent(subParent);
    sw->SetParent(switchParent);
    mats->PushBatch(sw, 0);
    EXPECT_EQ(mats->mTexture.Get(), tex[1].Get());
    EXPECT_EQ(mats->mCullMode, JGL_CULL_FRONT);
    EXPECT_FALSE(mats->IsSet(RUDOMaterialBase::DEPTH_TEST));
    mats->Pop();
}

TEST_F(MaterialStackTest, LoopsAreRefused) {
    JBStrongPtr<RUDOMaterialBatch> a(new RUDOMaterialBatch()), b(new RUDOMaterialBatch());
    EXPECT_TRUE(b->SetParent(a));
    EXPECT_FALSE(a->SetParent(b));  // a -> b -> a
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(a->GetParent(), nullptr);
    JBStrongPtr<RUDOMaterialBatchSwitch> s1(new RUDOMaterialBatchSwitch()), s2(new RUDOMaterialBatchSwitch());
    s1->ReserveSubBatches(1);
    s2->ReserveSubBatches(1);
    EXPECT_FALSE(s1->SetDefaultSubBatch(s1));
    EXPECT_TRUE(s1->SetSubBatch(0, s2, 1));
    EXPECT_FALSE(s2->SetSubBatch(0, s1, 1));  // s2 -> s1 -> s2
    EXPECT_FALSE(s2->SetDefaultSubBatch(s1));
    EXPECT_EQ(s2->GetSubBatch(0), nullptr);
    // The refused loops would never end: the stack and the lookup still do.
    mats->PushBatch(a, 0);
    mats->Pop();
    EXPECT_EQ(s1->GetMaterial(0), nullptr);
}

TEST_F(MaterialStackTest, HolderOwnAndParentBatches) {
    JBStrongPtr<RUDOMaterialBatchHolder> holder(new RUDOMaterialBatchHolder());
    JBStrongPtr<RUDOMaterialBatch> parent(new RUDOMaterialBatch());
    parent->Reserve(2);
    EXPECT_EQ(holder->GetMaterial(1), nullptr);
    holder->SetParentMaterialBatch(parent);
    EXPECT_EQ(holder->GetMaterial(1), parent->At(1));
    EXPECT_EQ(holder->GetMaterial(1, false), nullptr);
    RUDOMaterialBatch* own = holder->AffirmMaterialBatch();
    EXPECT_EQ(holder->AffirmMaterialBatch(), own);
    EXPECT_EQ(own->GetParent(), parent.Get());
    EXPECT_EQ(holder->GetMaterial(1), nullptr);  // the own batch has no materials
    JBStrongPtr<RUDOMaterialBatch> later(new RUDOMaterialBatch());
    holder->SetParentMaterialBatch(later);
    EXPECT_EQ(own->GetParent(), later.Get());  // reaches the own batch at once
    holder->SetMaterialBatch(nullptr);
    EXPECT_EQ(holder->GetMaterial(0), nullptr);  // later has none either
}

// LoadGfxState hands every field to the GPU cache, set or not; the cache
// sends them in its own fixed order at the draw.
TEST_F(MaterialStackTest, LoadGfxStateOnTheRecorder) {
    RUDOShader* deck = RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::DECK2D_SHADER);
    ASSERT_NE(deck, nullptr);
    deck->GetProgram()->FinishInit();
    // Everything made before the frame, as the resource clerk does at the hand-over.
    mgr->GetResourceClerk().Update();
    state->ResetState();
    state->ApplyStateChanges();
    Take();
    RUDOMaterial m;
    m.SetBlendMode(MatBlend(JGL_BLEND_MODE_SUBTRACT, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE));
    m.SetCullMode(JGL_CULL_BACK);
    m.SetDepthTest(JGL_DEPTH_LESS);
    m.SetDepthMask(true);
    m.SetColorMask(true, false, true, false);
    RUDOStencilMode s;
    s.mFunc = JGL_STENCIL_EQUAL;
    s.mRef = 7;
    m.SetStencilMode(s);
    m.SetTexture(tex[1]);
    mats->Push(&m);
    EXPECT_TRUE(mats->LoadGfxState());
    EXPECT_EQ(state->GetPending().mShader.Get(), nullptr);  // none set: none handed over
    state->ApplyStateChanges();
    const std::string t = R(tex[1]->GetTextureHandle().Resource());
    EXPECT_EQ(Take(), (Lines{
                          "Enable " + H(JGL_PIPELINE_DEPTH),
                          "DepthFunc " + H(JGL_DEPTH_LESS),
                          "DepthMask 1",
                          "Enable " + H(JGL_PIPELINE_BLEND),
                          "BlendMode " + H(JGL_BLEND_MODE_SUBTRACT),
                          "BlendFunc " + H(JGL_BLEND_FACTOR_SRC_ALPHA) + " " + H(JGL_BLEND_FACTOR_ONE),
                          "Enable " + H(JGL_PIPELINE_CULL),
                          "CullFace " + H(JGL_CULL_BACK),
                          "ColorMask 1 0 1 0",
                          "Enable " + H(JGL_PIPELINE_STENCIL),
                          "StencilFunc " + H(JGL_STENCIL_EQUAL) + " 7 255",
                          "StencilMask 255",
                          "StencilOp " + H(JGL_STENCIL_OP_KEEP) + " " + H(JGL_STENCIL_OP_KEEP) + " " +
                              H(JGL_STENCIL_OP_REPLACE),
                          "ActiveTexture 0",
                          "BindTexture " + t,
                      }));
    // The pop and an empty frame: the unset fields go in at their initial
    // values (blending stays on, with the default mode), so everything the
    // material changed is sent back.
    mats->Pop();
    mats->Push(nullptr);
    mats->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    EXPECT_TRUE(mats->LoadGfxState());
    EXPECT_EQ(state->GetPending().mShader.Get(), deck);
    state->ApplyStateChanges();
    Lines sent = Take();
    auto has = [&](const std::string& line) { return std::find(sent.begin(), sent.end(), line) != sent.end(); };
    EXPECT_TRUE(has("Disable " + H(JGL_PIPELINE_DEPTH)));
    EXPECT_TRUE(has("BlendMode " + H(JGL_BLEND_MODE_ADD)));
    EXPECT_TRUE(has("BlendFunc " + H(JGL_BLEND_FACTOR_ONE) + " " + H(JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA)));
    EXPECT_TRUE(has("Disable " + H(JGL_PIPELINE_CULL)));
    EXPECT_TRUE(has("ColorMask 1 1 1 1"));
    EXPECT_TRUE(has("Disable " + H(JGL_PIPELINE_STENCIL)));
    EXPECT_TRUE(has("BindTexture null"));
    EXPECT_FALSE(has("Disable " + H(JGL_PIPELINE_BLEND)));
    mats->Pop();
}

// A program's texture record with no texture of its own binds the material
// stack's texture for its name.
TEST_F(MaterialStackTest, ProgramTextureRecordsTakeTheStacksTextures) {
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->ReserveTextures(2);
    program->SetTexture(0, 1, 1, nullptr);                                  // name 1 on unit 1
    program->SetTexture(1, RUDOShaderProgramTexture::NO_NAME, 2, nullptr);  // no name: the current texture
    RUDOMaterial m;
    m.SetTexture(tex[0]);
    m.SetUnitTexture(1, tex[1]);
    mats->Push(&m);
    program->BindTextures(*state);
    EXPECT_EQ(state->GetPending().mTextures[1].Get(), tex[1].Get());
    EXPECT_EQ(state->GetPending().mTextures[2].Get(), tex[0].Get());
    mats->Pop();
}

// Quads written under two materials with different blend modes: the first
// is drawn before the second mode is sent.
TEST_F(MaterialStackTest, ABlendChangeDrawsWhatWasWrittenBefore) {
    RUDOShader* deck = RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::DECK2D_SHADER);
    deck->GetProgram()->FinishInit();
    mgr->GetResourceClerk().Update();
    state->ResetState();
    state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    const float corners[16] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
    const float uvs[8] = {};
    RUDOMaterial a, b;
    a.SetBlendMode(MatBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO));
    b.SetBlendMode(MatBlend(JGL_BLEND_MODE_MAX, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE));
    Take();
    for (RUDOMaterial* m : {&a, &b}) {
        mats->Push(m);
        mats->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        mats->LoadGfxState();
        state->WriteQuad(corners, uvs);
        mats->Pop();
    }
    state->FlushToGPU();
    Lines sent = Take();
    std::vector<std::string> order;
    for (const std::string& l : sent)
        if (l.rfind("BlendMode", 0) == 0 || l.rfind("DrawElements", 0) == 0) order.push_back(l.substr(0, 12));
    EXPECT_EQ(order, (std::vector<std::string>{"BlendMode 0x", "DrawElements", "BlendMode 0x", "DrawElements"}));
}
