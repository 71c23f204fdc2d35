// The GPU state cache against the recording interface: the fixed order in
// which dirty state is sent, nothing for values equal to the applied ones,
// the scissor clamp and conversion, clearing with the masks opened and
// restored, the frame reset and the unbinding, and saved state frames.
#include <gtest/gtest.h>

#include "GfxStateTestSupport.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace gfxtest;

namespace {

// A texture whose GPU creation makes one native texture.
class GpuCacheTestTexture : public RUDOTextureBase {
public:
    // The test texture must be creatable both on the CPU and on the graphics side, because the
    // cache creates textures while it binds them. The tests below rely on the commands this
    // creation puts in the recorder's log.
    RUDO_LUA_FACTORY_CLASS(GpuCacheTestTexture)
    GpuCacheTestTexture() { JB_RTTI_INIT(RUDOTextureBase); }
    // In C++, virtual calls made from a base destructor no longer reach this class's overrides, so
    // Destroy has to run here, while the object is still whole.
    ~GpuCacheTestTexture() override { Destroy(); }
    bool OnCPUCreate() override { return ok; }
    void OnCPUDestroy() override {}
    // Like every texture, its creation binds it (on the active unit).
    bool OnGPUCreate() override {
        // Both calls go straight to the active interface, past the state cache. The cache does not
        // record this bind, which lands on whichever unit is active at that moment.
        mTexture = ActiveGfx()->CreateTexture(JBGfxTextureDesc());
        ActiveGfx()->BindTexture(mTexture.Resource());
        return true;
    }
    // Returned by OnCPUCreate. A test that wants a texture that cannot be made ready must set it
    // to false before FinishInit.
    bool ok = true;
};

// The order is both x values, then both y values, not two corners. Nothing is sorted here, so a
// test can pass reversed edges and leave the normalising to the cache.
JBMetaRect<float> Rect(float x0, float x1, float y0, float y1) {
    JBMetaRect<float> r;
    r.xMin = x0;
    r.xMax = x1;
    r.yMin = y0;
    r.yMax = y1;
    return r;
}

std::string En(uint32_t v) { return H(v); }

}  // namespace

// The face stands outside the unnamed namespace and is empty, as the test texture adds nothing of
// its own to it.
RUDO_LUA_FACE(GpuCacheTestTexture) {}

using GpuCacheTest = GfxStateTest;

// Ten setters are called but only nine dirty bits result, since the depth function and the depth
// mask share 0x20. The expected lines follow the bits from the lowest to the highest: depth,
// blend, line width, cull, frame buffer, view, scissor, colour mask, stencil.
TEST_F(GpuCacheTest, DirtyStateGoesOutInTheFixedOrder) {
    // Set in an order of their own; applied in the order of the dirty bits.
    RUDOStencilMode stencil;
    stencil.mFunc = JGL_STENCIL_EQUAL;
    stencil.mRef = 3;
    state->SetStencilMode(stencil);
    // Bit 0 is red and each higher bit the next channel, so 0x5 gives red and blue and is sent as
    // 1 0 1 0.
    state->SetColorMask(0x5);
    // The rectangle counts y downwards from the top, the sent scissor upwards from the bottom. The
    // sent y is 100 - 60 = 40, the width 40 - 10 = 30 and the height 60 - 20 = 40.
    state->SetScissorRect(Rect(10, 40, 20, 60));
    state->SetViewRect(Rect(0, 200, 0, 100));
    state->SetFrameBuffer(nullptr);
    state->SetCullFunc(JGL_CULL_BACK);
    state->SetPenWidth(2.0f);
    state->SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE);
    state->SetDepthFunc(JGL_DEPTH_LESS);
    state->SetDepthMask(false);
    EXPECT_EQ(state->GetDirtyFlags(), 0x20u | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000);
    EXPECT_EQ(Take(), Lines{});  // nothing before a draw or a clear
    state->ApplyStateChanges();
    EXPECT_EQ(Take(), (Lines{
                          "Enable " + En(JGL_PIPELINE_DEPTH),
                          "DepthFunc " + En(JGL_DEPTH_LESS),
                          "DepthMask 0",
                          "Enable " + En(JGL_PIPELINE_BLEND),
                          "BlendMode " + En(JGL_BLEND_MODE_ADD),
                          "BlendFunc " + En(JGL_BLEND_FACTOR_SRC_ALPHA) + " " + En(JGL_BLEND_FACTOR_ONE),
                          "LineWidth 2",
                          "Enable " + En(JGL_PIPELINE_CULL),
                          "CullFace " + En(JGL_CULL_BACK),
                          "BindFramebuffer " + En(JGL_FRAMEBUFFER_TARGET_DRAW_READ) + " null",
                          "Viewport 0 0 200 100",
                          "Enable " + En(JGL_PIPELINE_SCISSOR),
                          // y flipped against the buffer height of 100
                          "Scissor 10 40 30 40",
                          "ColorMask 1 0 1 0",
                          "Enable " + En(JGL_PIPELINE_STENCIL),
                          "StencilFunc " + En(JGL_STENCIL_EQUAL) + " 3 255",
                          "StencilMask 255",
                          "StencilOp " + En(JGL_STENCIL_OP_KEEP) + " " + En(JGL_STENCIL_OP_KEEP) + " " +
                              En(JGL_STENCIL_OP_REPLACE),
                      }));
    // Applying has to clear the bits it has sent, or each later draw would go through the same
    // state again.
    EXPECT_EQ(state->GetDirtyFlags(), 0u);
}

// Dirty bits come from comparing the pending value with the applied one, not from the mere call of
// a setter. A value that goes back to the applied one before a draw therefore takes its bit away
// again.
TEST_F(GpuCacheTest, ValuesEqualToTheAppliedOnesSendNothing) {
    state->SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    state->SetCullFunc(JGL_CULL_FRONT);
    state->SetViewRect(Rect(0, 64, 0, 32));
    state->SetPenWidth(3.0f);
    state->ApplyStateChanges();
    // Take also empties the log, so a call whose result is dropped starts the next expectation
    // from nothing.
    Take();

    // The same again, and a blend set to another mode and back before the draw.
    state->SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    state->SetCullFunc(JGL_CULL_FRONT);
    state->SetViewRect(Rect(64, 0, 32, 0));  // normalised: the same rectangle
    state->SetPenWidth(3.0f);
    state->SetBlendMode(JGL_BLEND_FACTOR_ZERO, JGL_BLEND_FACTOR_ONE);
    // An exact comparison: 0x40 is the blend bit alone, so the repeated cull, view and pen width
    // calls above have marked nothing.
    EXPECT_EQ(state->GetDirtyFlags(), 0x40u);
    state->SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    // Function 0, an open depth mask, all four colour channels and no scissor equal what is
    // applied at this point, so none of these calls adds a bit. After a ResetState the depth mask
    // would differ, as the reset leaves it off.
    state->SetDepthFunc(0);
    state->SetDepthMask(true);
    state->SetColorMask(15);
    state->ClearScissorRect();
    state->SetFrameBuffer(nullptr);
    // The default frame buffer is not applied yet; binding it sets the view
    // to its whole area.
    EXPECT_EQ(state->GetDirtyFlags(), 0x200u | 0x400u);
    state->ApplyStateChanges();
    Take();
    state->SetFrameBuffer(nullptr);
    EXPECT_EQ(state->GetDirtyFlags(), 0u);
    state->ApplyStateChanges();
    EXPECT_EQ(Take(), Lines{});

    // A NaN pen width is never equal to the applied one.
    state->SetPenWidth(std::nanf(""));
    // NaN compares unequal even to itself, so the comparison with the applied width marks 0x80.
    EXPECT_EQ(state->GetDirtyFlags(), 0x80u);
    // Off while applied on: one disable; on again with the same mode: nothing.
    state->SetPenWidth(3.0f);
    // The width was just set back to the applied 3, which withdraws the 0x80 bit. The disabled
    // blend is then the only change left to send.
    state->ClearBlendMode();
    state->ApplyStateChanges();
    EXPECT_EQ(Take(), Lines{"Disable " + En(JGL_PIPELINE_BLEND)});
}

// Each case checks two stages: the pending rectangle after sorting its edges and clamping to the
// clip, still in y-down floats, and the integers sent after the flip against the height of 100.
TEST_F(GpuCacheTest, ScissorClampAndConversion) {
    struct Case {
        const char* what;
        bool clip;
        JBMetaRect<float> rect;
        JBMetaRect<float> pending;
        // The first case clamps to x 0 to 50 and y 20 to 100, so y is 100 - 100 = 0 and the size
        // 50 by 80. Without a clip nothing is clamped, and y becomes 100 - 200 = -100. If either
        // side comes to zero, both are sent as 0: the case of zero height loses its width of 40
        // too, and a width of 0.4 rounds to 0 and takes the height of 50 with it.
        const char* scissor;
    } const cases[] = {
        {"inside a clip", true, Rect(-10, 50, 20, 200), Rect(0, 50, 20, 100), "Scissor 0 0 50 80"},
        {"no clip", false, Rect(-10, 50, 20, 200), Rect(-10, 50, 20, 200), "Scissor -10 -100 60 180"},
        {"reversed corners", false, Rect(50, 10, 60, 20), Rect(10, 50, 20, 60), "Scissor 10 40 40 40"},
        {"zero height", false, Rect(10, 50, 30, 30), Rect(10, 50, 30, 30), "Scissor 10 70 0 0"},
        {"wholly outside the clip", true, Rect(150, 190, 10, 20), Rect(100, 100, 10, 20), "Scissor 100 80 0 0"},
        {"under half a pixel", false, Rect(10, 10.4f, 0, 50), Rect(10, 10.4f, 0, 50), "Scissor 10 50 0 0"},
    };
    state->ResetState();  // the default frame buffer, 100 high, is applied
    for (const Case& c : cases) {
        if (c.clip) state->PushScissorRect(Rect(0, 100, 0, 100));
        state->SetScissorRect(c.rect);
        EXPECT_TRUE(RUDOSameRect(state->GetPending().mScissorRect, c.pending)) << c.what;
        state->ApplyStateChanges();
        Lines sent = Take();
        ASSERT_FALSE(sent.empty()) << c.what;
        // Only the last line is compared, because others come before it: the enable in each case,
        // and in the first one also the viewport that ResetState left pending.
        EXPECT_EQ(sent.back(), c.scissor) << c.what;
        // The clip has to be popped before the scissor is cleared. Inside a clip, clearing would
        // leave the scissor enabled on the clip rectangle and the expected disable would not be
        // sent.
        if (c.clip) state->PopScissorRect();
        state->ClearScissorRect();
        state->ApplyStateChanges();
        EXPECT_EQ(Take(), Lines{"Disable " + En(JGL_PIPELINE_SCISSOR)}) << c.what;
    }
    // Clearing the scissor inside a clip scissors to the clip.
    state->PushScissorRect(Rect(5, 15, 0, 100));
    state->ClearScissorRect();
    EXPECT_TRUE(state->GetPending().mScissorEnabled);
    EXPECT_TRUE(RUDOSameRect(state->GetPending().mScissorRect, Rect(5, 15, 0, 100)));
    // Nested clips narrow; popping gives the outer one back.
    state->PushScissorRect(Rect(0, 10, 50, 200));
    // The inner clip is cut with the outer one: x 0 to 10 with 5 to 15 leaves 5 to 10, and y 50 to
    // 200 with 0 to 100 leaves 50 to 100.
    EXPECT_TRUE(RUDOSameRect(state->GetClipRect(), Rect(5, 10, 50, 100)));
    // This push takes a stack entry of its own, so the pop after it must leave the nested clip as
    // it was.
    state->PushCurrentScissorRect();
    state->PopScissorRect();
    EXPECT_TRUE(RUDOSameRect(state->GetClipRect(), Rect(5, 10, 50, 100)));
    state->PopScissorRect();
    EXPECT_TRUE(RUDOSameRect(state->GetClipRect(), Rect(5, 15, 0, 100)));
    state->PopScissorRect();
    EXPECT_FALSE(state->IsClipEnabled());
}

// ClearSurface sends its commands at once, without ApplyStateChanges. A clear obeys the write
// masks, so narrowed ones must be opened first, then put back to the applied values so that the
// cache and the device still agree.
TEST_F(GpuCacheTest, ClearSurfaceOpensTheMasksAndRestoresThem) {
    state->SetColorMask(0x6);
    state->SetDepthMask(false);
    RUDOStencilMode stencil;
    stencil.mFunc = JGL_STENCIL_ALWAYS;
    stencil.mWriteMask = 0x0F;
    state->SetStencilMode(stencil);
    state->ApplyStateChanges();
    Take();
    // With no flags the clear has to return before it touches the masks, which are all narrowed
    // here and would otherwise show up in the log.
    state->mState.mClearFlags = 0;
    state->ClearSurface();
    EXPECT_EQ(Take(), Lines{});  // no flags: nothing
    state->mState.mClearFlags = JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH | JBGFX_CLEAR_STENCIL;
    state->mState.mClearColor.Set(0.5f, 0.25f, 1.0f, 1.0f);
    state->ClearSurface();
    EXPECT_EQ(Take(), (Lines{"ColorMask 1 1 1 1", "ClearColor 0.5 0.25 1 1", "DepthMask 1", "StencilMask 0xFFFFFFFF",
                             "Clear 7", "ColorMask 0 1 1 0", "DepthMask 0", "StencilMask 15"}));
    // With every mask open only the clear itself is sent.
    state->SetColorMask(15);
    state->SetDepthMask(true);
    state->ApplyStateChanges();
    Take();
    // The stencil write mask is still 0x0F, but the stencil flag is not among the clear flags, so
    // its mask is neither opened nor restored.
    state->mState.mClearFlags = JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH;
    state->ClearSurface();
    EXPECT_EQ(Take(), (Lines{"ClearColor 0.5 0.25 1 1", "Clear 3"}));
}

// Unlike the setters, the reset sends everything at once and compares nothing. It unbinds the
// textures unit by unit, here the two units set below, and ends on unit 0 so that the active unit
// is known afterwards.
TEST_F(GpuCacheTest, ResetStateSequence) {
    state->SetMaxTextureUnits(2);
    state->ResetState();
    const std::string fb = "BindFramebuffer " + En(JGL_FRAMEBUFFER_TARGET_DRAW_READ) + " null";
    EXPECT_EQ(Take(),
              (Lines{"Comment \"GFX RESET STATE\"", "UseProgram null", "Disable " + En(JGL_PIPELINE_BLEND),
                     "Disable " + En(JGL_PIPELINE_CULL), "Disable " + En(JGL_PIPELINE_DEPTH),
                     "Disable " + En(JGL_PIPELINE_STENCIL), "DepthMask 0", "ColorMask 1 1 1 1", "LineWidth 1",
                     "Disable " + En(JGL_PIPELINE_SCISSOR), "ActiveTexture 0", "BindTexture null", "ActiveTexture 1",
                     "BindTexture null", "ActiveTexture 0", fb, "ResetState", "Comment \"\""}));
    // The frame's view, the whole window, goes out at the next draw.
    EXPECT_EQ(state->GetDirtyFlags(), 0x400u);
    EXPECT_EQ(state->GetApplied().mFrameBuffer.Get(), state->GetDefaultFrameBuffer());
    // The reset sends DepthMask 0, and the applied record must say the same. Otherwise later
    // setters would compare against a value the device does not hold.
    EXPECT_FALSE(state->GetApplied().mDepthMask);
}

TEST_F(GpuCacheTest, UnbindAllMarksAndTheNextApplicationUnbinds) {
    GpuCacheTestTexture* texture = new GpuCacheTestTexture();
    // Holds a reference for the whole test, so the raw pointer compared below stays valid when the
    // cache lets go of the texture.
    JBStrongPtr<GpuCacheTestTexture> hold(texture);
    texture->FinishInit();
    RUDOFrameBuffer* other = new RUDOFrameBuffer();
    JBStrongPtr<RUDOFrameBuffer> holdFb(other);
    state->ResetState();
    // Another frame buffer than the default must be applied first, or UnbindAll would find nothing
    // to change for it and mark no frame buffer bit.
    state->SetFrameBuffer(other);
    state->SetTexture(texture, 0);
    state->ApplyStateChanges();
    Take();
    EXPECT_EQ(state->GetApplied().mTextures[0].Get(), texture);

    state->UnbindAll();
    EXPECT_EQ(Take(), (Lines{"Comment \"GFX UNBIND ALL\"", "Comment \"\""}));  // commands come later
    EXPECT_EQ(state->GetDirtyFlags(), 0x200u | 0x400u);                        // the window's whole view with it
    // Textures have a flag word of their own with one bit per unit: unit 0 gives 1.
    EXPECT_EQ(state->GetTextureDirtyFlags(), 1u);
    state->ApplyStateChanges();
    // Without a default texture unit 0 is left unbound.
    EXPECT_EQ(Take(), (Lines{"BindFramebuffer " + En(JGL_FRAMEBUFFER_TARGET_DRAW_READ) + " null",
                             "Viewport 0 0 200 100", "ActiveTexture 0", "BindTexture null"}));
    // Nothing applied: UnbindAll marks nothing.
    state->UnbindAll();
    Take();
    EXPECT_EQ(state->GetDirtyFlags(), 0u);
    EXPECT_EQ(state->GetTextureDirtyFlags(), 0u);
}

// A texture whose creation fails is replaced when the state is applied, not when it is set. The
// applied record then names the fallback, so later comparisons match what is really bound.
TEST_F(GpuCacheTest, TexturesThatCannotBeMadeReadyBecomeTheDefault) {
    GpuCacheTestTexture* broken = new GpuCacheTestTexture();
    JBStrongPtr<GpuCacheTestTexture> hold(broken);
    broken->ok = false;
    broken->FinishInit();
    GpuCacheTestTexture* fallback = new GpuCacheTestTexture();
    JBStrongPtr<GpuCacheTestTexture> hold2(fallback);
    fallback->FinishInit();
    state->SetDefaultTexture(fallback);
    state->ResetState();
    // Sends the viewport left pending by the reset. Otherwise it would be the first line below,
    // where the unit switch is expected.
    state->ApplyStateChanges();  // the frame's whole view
    Take();
    state->SetTexture(broken, 1);
    state->ApplyStateChanges();
    EXPECT_EQ(state->GetApplied().mTextures[1].Get(), fallback);
    Lines sent = Take();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "ActiveTexture 1");  // made on its own unit
    // The last line is checked rather than the whole list, since creating a texture logs a bind
    // too. The handle is read only now, because it is set when the texture is created.
    EXPECT_EQ(sent.back(), "BindTexture " + R(fallback->GetTextureHandle().Resource()));
}

TEST_F(GpuCacheTest, ATextureMadeWhileBindingIsMadeOnItsOwnUnit) {
    JBStrongPtr<GpuCacheTestTexture> a(new GpuCacheTestTexture()), b(new GpuCacheTestTexture());
    a->FinishInit();
    b->FinishInit();
    state->ResetState();
    state->SetTexture(a, 0);
    state->ApplyStateChanges();
    Take();
    // b is made while it is applied to unit 1: its creation's bind must not
    // land on unit 0, where a is bound.
    state->SetTexture(b, 1);
    // The unit has to be switched before the texture is made ready. In the other order the bind
    // inside OnGPUCreate would replace a on unit 0, while the cache would still record a there and
    // not send it again.
    state->ApplyStateChanges();
    Lines sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "ActiveTexture 1");
    EXPECT_EQ(sent.back(), "BindTexture " + R(b->GetTextureHandle().Resource()));
}

// A null push still takes an entry: it repeats the top, or the default when the stack is empty.
// The stack grows to default, target, target, so the first pop still shows the target, the second
// the default, and the third empties it.
TEST_F(GpuCacheTest, FrameBufferStack) {
    RUDOFrameBuffer* def = state->GetDefaultFrameBuffer();
    state->PushFrameBuffer(nullptr);  // empty stack: the default
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), def);
    JBStrongPtr<RUDOFrameBuffer> target(new RUDOFrameBuffer());
    state->PushFrameBuffer(target);
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), target.Get());
    state->PushFrameBuffer(nullptr);  // the top again
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), target.Get());
    state->PopFrameBuffer();
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), target.Get());
    state->PopFrameBuffer();
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), def);
    state->PopFrameBuffer();
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), def);
    state->PopFrameBuffer();  // past the bottom: still the default
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), def);
    state->SetFrameBuffer(nullptr);
    EXPECT_EQ(state->GetPending().mFrameBuffer.Get(), def);
}

// The count asked for is limited to 32 and the limit is logged. Lowering it later leaves the
// per-unit arrays at their size, so indices used before stay within them.
TEST_F(GpuCacheTest, TextureUnitsAreCappedAt32WithAWarning) {
    BeginCapture();
    state->SetMaxTextureUnits(48);
    std::string log = EndCapture();
    EXPECT_EQ(state->GetTextureUnits(), 32u);
    EXPECT_NE(log.find("Hardware textures units (48) exceed Rudo maximum supported texture units (32)"),
              std::string::npos)
        << log;
    EXPECT_EQ(state->GetPending().mTextures.size(), 32u);
    state->SetMaxTextureUnits(4);  // the arrays never shrink
    EXPECT_EQ(state->GetPending().mTextures.size(), 32u);
}

TEST_F(GpuCacheTest, ShaderAppliedAgainResendsOnlyChangedUniforms) {
    RUDOShaderProgram* program = new RUDOShaderProgram();
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    program->ReserveUniforms(1);
    program->DeclareUniform(0, "tint", RUDOShaderUniform::UNIFORM_TYPE_FLOAT, 4, 1);
    program->ReserveGlobals(1);
    // Ties the pen colour to the tint uniform. It shows in the last four numbers of the
    // UniformFloat lines: 1 1 1 1 at first, then 1 0.5 0.25 1.
    program->SetGlobal(0, RUDOGfxStateCPUCache::GLOBAL_PEN_COLOR, 0, 0);
    program->Load("v", "f");
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    state->ResetState();
    state->ApplyStateChanges();  // the frame's whole view
    Take();
    // The result tells only whether the shader is ready now. It becomes pending all the same, and
    // applying the state creates it and puts its program in use.
    EXPECT_FALSE(state->SetShader(shader));  // not created yet: not ready
    state->ApplyStateChanges();
    Lines first = Take();
    // Creating the program logs commands of its own first, so only the last two lines are
    // compared.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[first.size() - 2], "UseProgram " + R(program->GetProgramHandle().Resource()));
    EXPECT_EQ(first.back(), "UniformFloat 5 0 4 1 1 1 1 1");

    EXPECT_TRUE(state->SetShader(shader));
    EXPECT_EQ(state->GetDirtyFlags(), 0x1u);  // marked although applied
    state->ApplyStateChanges();
    EXPECT_EQ(Take(), Lines{});  // no value changed
    state->SetPenColor(1.0f, 0.5f, 0.25f, 1.0f);
    // Setting the same shader marks its bit again, and applying it compares the uniform values.
    // Only the changed colour goes out, with no UseProgram, as the program is still in use.
    state->SetShader(shader);
    state->ApplyStateChanges();
    EXPECT_EQ(Take(), Lines{"UniformFloat 5 0 4 1 1 0.5 0.25 1"});
    // A shader without a program counts as none.
    JBStrongPtr<RUDOShader> empty(new RUDOShader());
    state->SetShader(empty);
    EXPECT_EQ(state->GetPending().mShader.Get(), nullptr);
    state->ApplyStateChanges();
    EXPECT_EQ(Take(), Lines{"UseProgram null"});
}

// A vertex array and a separate vertex buffer exclude each other, and the one set last wins.
// Setting one takes the other out of the pending state, so the two are not applied together.
TEST_F(GpuCacheTest, VertexArrayAfterVertexBufferAppliesOnlyTheArray) {
    RUDOVertexFormat* format = RUDOVertexFormatMgr::Affirm()->GetFormat(RUDOVertexFormatMgr::XYZWC);
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    vb->SetFormat(format);
    vb->Reserve(64);
    JBStrongPtr<RUDOVertexArray> va(new RUDOVertexArray());
    va->SetVertexBuffer(0, vb, format);
    state->ResetState();
    state->ApplyStateChanges();  // the frame's whole view
    Take();
    state->SetVertexFormat(format);
    state->SetVertexBuffer(vb);
    state->SetVertexArray(va);
    // Three setters but two bits: the array has put the pending buffer back to null, which equals
    // the applied one, so only the format and the array remain marked.
    EXPECT_EQ(state->GetDirtyFlags(), 0x8u | 0x2u);
    EXPECT_EQ(state->GetPending().mVertexBuffer.Get(), nullptr);
    state->ApplyStateChanges();
    EXPECT_EQ(state->GetApplied().mVertexArray.Get(), va.Get());
    EXPECT_EQ(state->GetApplied().mVertexBuffer.Get(), nullptr);
    Lines sent = Take();
    ASSERT_FALSE(sent.empty());
    // Searching backwards from position 0 is a test for the start of the line. It accepts any
    // resource but not null, without fixing the resource's number.
    EXPECT_EQ(sent.back().rfind("BindVertexArray R", 0), 0u) << sent.back();

    // A buffer after an array: binding the buffer unbinds the array first.
    state->SetVertexBuffer(vb);
    state->SetVertexFormat(format);
    state->ApplyStateChanges();
    EXPECT_EQ(state->GetApplied().mVertexArray.Get(), nullptr);
    EXPECT_EQ(state->GetApplied().mVertexBuffer.Get(), vb.Get());
    sent = Take();
    ASSERT_GE(sent.size(), 2u);
    // In OpenGL the attribute pointers are stored in the bound vertex array, so setting up the
    // buffer before this unbind would overwrite the array's own.
    EXPECT_EQ(sent[0], "BindVertexArray null");
}

// The buffer pointer stays the same and only the format changes, which alters how the buffer's
// bytes are read. DrawPrims applies the pending state itself, so no ApplyStateChanges is needed
// here.
TEST_F(GpuCacheTest, ChangingOnlyTheFormatBindsTheSameBufferAgain) {
    RUDOVertexFormatMgr* formats = RUDOVertexFormatMgr::Affirm();
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    vb->SetFormat(formats->GetFormat(RUDOVertexFormatMgr::XYZC));
    vb->Reserve(64);
    state->SetShaderById(RUDOShaderMgr::LINE_SHADER);
    state->SetVertexFormat(formats->GetFormat(RUDOVertexFormatMgr::XYZC));
    state->SetVertexBuffer(vb);
    state->DrawPrims(JGL_PRIM_LINES, 0, 2);
    Take();
    state->SetVertexFormat(formats->GetFormat(RUDOVertexFormatMgr::XYZWC));
    state->DrawPrims(JGL_PRIM_LINES, 0, 2);
    EXPECT_EQ(state->GetApplied().mVertexBuffer.Get(), vb.Get());
    Lines sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "DrawArrays " + En(JGL_PRIM_LINES) + " 0 2");
}

// DrawPrims takes its start as an index, while the draw command wants a byte offset: start 5 gives
// 5 * 2 = 10 for 16-bit indices and 5 * 4 = 20 for 32-bit ones.
TEST_F(GpuCacheTest, SixteenBitIndicesDrawWithTheirTypeAndByteOffset) {
    RUDOVertexFormat* format = RUDOVertexFormatMgr::Affirm()->GetFormat(RUDOVertexFormatMgr::XYZWC);
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    vb->SetFormat(format);
    vb->Reserve(64);
    JBStrongPtr<RUDOVertexArray> va(new RUDOVertexArray());
    va->SetVertexBuffer(0, vb, format);
    struct {
        uint32_t size;
        uint32_t type;
        const char* offset;
    } const cases[] = {{2, JGL_TYPE_UNSIGNED_SHORT, "10"}, {4, JGL_TYPE_UNSIGNED_INT, "20"}};
    for (const auto& c : cases) {
        JBStrongPtr<RUDOIndexBuffer> ib(new RUDOIndexBuffer());
        ib->SetIndexSize(c.size);
        ib->Reserve(64);
        state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state->SetVertexArray(va);
        state->SetIndexBuffer(ib);
        state->DrawPrims(JGL_PRIM_TRIANGLES, 5, 6);
        Lines sent = Take();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "DrawElements " + En(JGL_PRIM_TRIANGLES) + " 6 " + En(c.type) + " null " + c.offset);
        // The strong pointer ends with this iteration, so the buffer is taken out of the state
        // first and the draw after the loop starts without indices.
        state->SetIndexBuffer(nullptr);
    }
    // No shader or no vertex source: nothing is drawn.
    state->SetShader(nullptr);
    state->DrawPrims(JGL_PRIM_TRIANGLES, 0, 3);
    Lines sent = Take();
    // The vertex array is still set, so the missing shader alone must stop the draw. State
    // commands may still be logged, which is why each line is searched instead of expecting an
    // empty list.
    for (const std::string& l : sent) EXPECT_EQ(l.find("Draw"), std::string::npos) << l;
}

TEST_F(GpuCacheTest, ADrawStateHandleReachesTheNextDraw) {
    RUDOVertexFormat* format = RUDOVertexFormatMgr::Affirm()->GetFormat(RUDOVertexFormatMgr::XYZWC);
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    vb->SetFormat(format);
    vb->Reserve(64);
    state->SetShaderById(RUDOShaderMgr::LINE_SHADER);
    state->SetVertexFormat(format);
    state->SetVertexBuffer(vb);
    state->DrawPrims(JGL_PRIM_LINES, 0, 2);
    Take();
    // Only the handle changes: no dirty bit, still the draw uses the new one.
    JBGfxHandle drawState = recorder->CreateDrawState(JBGfxStateDesc());
    // Drops whatever creating the handle has logged, so that only the draws follow.
    Take();
    state->SetDrawStateHandle(drawState);
    // The handle has no dirty bit, so the draw must pass it on even when nothing is marked.
    // Skipping it along with the clean state would leave the former handle in use.
    EXPECT_EQ(state->GetDirtyFlags(), 0u);
    state->DrawPrims(JGL_PRIM_LINES, 0, 2);
    EXPECT_EQ(recorder->lastDrawState, drawState.Get());
    state->SetDrawStateHandle(JBGfxHandle());
    state->DrawPrims(JGL_PRIM_LINES, 0, 2);
    // An empty handle must reach the device as the EMPTY resource. Otherwise the draw state set
    // before would stay in force for this draw.
    EXPECT_EQ(recorder->lastDrawState, &JBGfxResource::EMPTY);
}
