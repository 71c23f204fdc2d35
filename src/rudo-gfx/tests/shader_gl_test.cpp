// Shader programs on real contexts under Xvfb: every loadable built-in
// links on the OpenGL 3 backend and on the Direct3D 10 backend over its
// OpenGL layer (the link status asked of the driver itself); the view
// globals read back with glGetUniformfv; a broken fragment source is
// logged with the program's name and nothing crashes; two shaders on one
// program upload alternately, and a block without a binding point is bound
// at its own index. On the Direct3D 10 backend, where values reach shaders
// only through constant buffers, the same three are shown by drawing: the
// pixel shader turns the values it reads into the colour read back.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "GfxPixelsSupport.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kShaderGLSize = 32;

class ShaderGLTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenWindow("shaders", kShaderGLSize, kShaderGLSize);
        if (IsSkipped() || HasFatalFailure()) return;
        AffirmGfx();
    }
    void TearDown() override {
        if (capturing) testing::internal::GetCapturedStdout();  // a drawing left by a failed assertion
        jbtest::GLTest::TearDown();
    }
    void UseGL3() {
        SelectBackend(jbtest::GfxBackend::GL3);
        DetectContext();
    }
    // Creates what is pending, as a frame does.
    JBGfx* BeginFrame() {
        mgr->SetBufferSize(kShaderGLSize, kShaderGLSize);
        mgr->GetPipelineClerk().BeginFrame(mgr->GetGfxState());
        mgr->GetResourceClerk().Update();
        return mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
    }
    // Every built-in is created and linked but the effects program, which
    // has no sources until a game gives it some.
    void ExpectBuiltinsLinked(bool askDriver) {
        for (uint32_t id = 0; id < RUDOShaderMgr::TOTAL_BASE_SHADERS; ++id) {
            SCOPED_TRACE(id);
            RUDOShader* shader = RUDOShaderMgr::Get()->GetShader(id);
            ASSERT_NE(shader, nullptr);
            RUDOShaderProgram* program = shader->GetProgram();
            ASSERT_NE(program, nullptr);
            if (id == RUDOShaderMgr::FONT_EFFECTS_SHADER) {
                program->Affirm();
                EXPECT_NE(program->GetState(), STATE_READY_TO_BIND);
                EXPECT_EQ(program->GetFailedCreations(), 0u);
                continue;
            }
            program->Affirm();
            EXPECT_EQ(program->GetState(), STATE_READY_TO_BIND);
            EXPECT_EQ(program->GetFailedCreations(), 0u);
            if (!askDriver) continue;
            const GLuint name = program->GetProgramHandle().Resource().nativeName;
            ASSERT_NE(name, 0u);
            GLint linked = 0;
            glGetProgramiv(name, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE);
        }
    }

    // --- drawing on the Direct3D 10 backend ---
    JBGfxDeviceDX10* UseDX10() {
        JBGfxDeviceDX10* dx10 = SelectDX10();
        if (!dx10) return nullptr;
        DetectContext();
        return dx10;
    }
    // Opens a frame drawing into the window through the view rectangle;
    // what the device prints meanwhile is kept for CloseDrawing.
    void OpenDrawing(float xMin, float yMin, float xMax, float yMax) {
        testing::internal::CaptureStdout();
        capturing = true;
        frameGfx = BeginFrame();
        RUDOGfxState& state = mgr->GetGfxState();
        drawState = frameGfx->CreateDrawState(JBGfxStateDesc());
        state.SetDrawStateHandle(drawState);
        state.PushFrameBuffer(nullptr);
        JBMetaRect<float> rect;
        rect.xMin = xMin;
        rect.yMin = yMin;
        rect.xMax = xMax;
        rect.yMax = yMax;
        state.SetViewRect(rect);
    }
    // Clears the window black, draws one triangle over the whole clip square
    // with the shader, and answers the window's pixels.
    std::vector<uint8_t> DrawWith(RUDOShader* shader) {
        RUDOGfxState& state = mgr->GetGfxState();
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
        state.mState.mClearColor.Set(0, 0, 0, 1);
        state.ClearSurface();
        EXPECT_TRUE(state.SetShader(shader));
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWC);
        const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
        EXPECT_TRUE(state.BeginPrim(JGL_PRIM_TRIANGLES, 3, 0));
        for (const auto& c : corners) {
            state.WriteVtx(c[0], c[1], 0.0f, 1.0f);
            state.WriteColor32(0xFFFFFFFFu);
        }
        state.EndPrim();
        state.FlushToGPU();
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        read->Retain();
        frameGfx->ReadPixels(0, 0, kShaderGLSize, kShaderGLSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4,
                             read, 0);
        std::vector<uint8_t> got = read->bytes;
        read->Release();
        return got;
    }
    void CloseDrawing(JBGfxDeviceDX10* dx10) {
        RUDOGfxState& state = mgr->GetGfxState();
        gfxtest::CloseHandDrawnFrame(state, drawState);
        dx10->EndFrame();
        const std::string compileLog = testing::internal::GetCapturedStdout();
        capturing = false;
        EXPECT_EQ(compileLog.find("Failed"), std::string::npos) << compileLog;
    }
    // The pixels drawn (all but the black of the clear): how many, each
    // checked to be the colour (red, green, blue bytes, alpha 255).
    static int DrawnPixels(const std::vector<uint8_t>& got, const int (&colour)[3]) {
        EXPECT_EQ(got.size(), size_t(kShaderGLSize * kShaderGLSize * 4));
        int drawn = 0, bad = 0;
        for (size_t i = 0; i + 3 < got.size(); i += 4) {
            const uint8_t* p = &got[i];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            ++drawn;
            bool same = p[3] == 255;
            for (int k = 0; k < 3; ++k) same = same && std::abs(int(p[k]) - colour[k]) <= 1;
            if (!same && ++bad <= 3)
                ADD_FAILURE() << "pixel " << i / 4 << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ","
                              << int(p[3]) << " want " << colour[0] << "," << colour[1] << "," << colour[2] << ",255";
        }
        return drawn;
    }

    JBGfx* frameGfx = nullptr;
    JBGfxHandle drawState;
    bool capturing = false;
};

// A program of position-only vertices whose pixel shader reads the HLSL
// declarations given and returns the colour expression.
JBStrongPtr<RUDOShaderProgram> HlslColourProgram(const char* name, const std::string& declarations,
                                                 const std::string& colour) {
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetDebugName(name);
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    const std::string pixel = declarations + " float4 main ( ) : SV_Target { return " + colour + "; }";
    program->Load("float4 main ( float4 position : POSITION ) : SV_Position { return position; }", pixel.c_str());
    return program;
}

// A uniform format of std140 layout with the uniforms of the given widths.
JBStrongPtr<RUDOShaderUniformFormat> Std140Format(std::initializer_list<std::pair<const char*, uint32_t>> uniforms) {
    JBStrongPtr<RUDOShaderUniformFormat> format(new RUDOShaderUniformFormat());
    format->SetMemoryLayout(RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140);
    format->ReserveUniforms(static_cast<uint32_t>(uniforms.size()));
    uint32_t i = 0;
    for (const auto& [name, width] : uniforms) format->DeclareUniform(i++, name, 0, width, 1);
    return format;
}

const char* kGlobalsVertex =
    "in vec4 position;\n"
    "uniform float viewWidth;\n"
    "uniform float halfHeight;\n"
    "void main() { gl_Position = position * viewWidth * halfHeight; }\n";
const char* kGlobalsFragment =
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n";

TEST_F(ShaderGLTest, OpenGL3BuiltinsLink) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    UseGL3();
    BeginFrame();
    ExpectBuiltinsLinked(true);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(ShaderGLTest, OpenGL3ViewGlobalsReadBack) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    UseGL3();
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetDebugName("globals");
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    program->ReserveUniforms(2);
    program->DeclareUniform(0, "viewWidth", 0, 1, 1);
    program->DeclareUniform(1, "halfHeight", 0, 1, 1);
    program->ReserveGlobals(2);
    program->SetGlobal(0, RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH, 0, 0);
    program->SetGlobal(1, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT, 1, 0);
    program->Load(kGlobalsVertex, kGlobalsFragment);
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    BeginFrame();
    RUDOGfxState& state = mgr->GetGfxState();
    JBMetaRect<float> rect;
    rect.xMin = 0;
    rect.xMax = 24;
    rect.yMin = 0;
    rect.yMax = 10;
    state.SetViewRect(rect);
    ASSERT_TRUE(state.SetShader(shader));
    state.ApplyStateChanges();
    const GLuint name = program->GetProgramHandle().Resource().nativeName;
    // The debug name went to the device with the program object.
    const JBGfxProgramDesc* desc = program->GetProgramHandle().Resource().Desc<JBGfxProgramDesc>();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->name, "globals");
    GLfloat width = 0, half = 0;
    glGetUniformfv(name, glGetUniformLocation(name, "viewWidth"), &width);
    glGetUniformfv(name, glGetUniformLocation(name, "halfHeight"), &half);
    EXPECT_EQ(width, 24.0f);
    EXPECT_EQ(half, 5.0f);
    state.SetShader(nullptr);
    state.ApplyStateChanges();
}

TEST_F(ShaderGLTest, OpenGL3BrokenFragmentIsLoggedWithTheProgramName) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    UseGL3();
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetDebugName("broken");
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    program->Load(kGlobalsVertex, "out vec4 fragColor;\nvoid main() { fragColor = undefinedThing; }\n");
    BeginCapture();
    testing::internal::CaptureStdout();
    BeginFrame();
    program->Affirm();
    const uint32_t state = program->GetState();
    const std::string driver = testing::internal::GetCapturedStdout();
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Shader program 'broken': the fragment shader failed to compile"), std::string::npos) << log;
    EXPECT_NE(driver.find("undefinedThing"), std::string::npos) << driver;  // the driver's own message
    // Still counted as created; its link fails, drawing with it does nothing harmful.
    EXPECT_EQ(state, STATE_READY_TO_BIND);
    EXPECT_EQ(program->GetFailedCreations(), 1u);
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    mgr->GetGfxState().SetShader(shader);
    mgr->GetGfxState().ApplyStateChanges();
    mgr->GetGfxState().SetShader(nullptr);
    mgr->GetGfxState().ApplyStateChanges();
    mgr->LogErrors();
}

// Two shaders on one program: each apply that changes the shader uploads
// that shader's value, read back from the driver; applying the same
// unchanged shader again sends nothing (a value set behind the cache's back
// stays), and a change is sent at the next apply.
TEST_F(ShaderGLTest, OpenGL3TwoShadersOnOneProgramUploadAlternately) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    UseGL3();
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    program->ReserveUniforms(1);
    program->DeclareUniform(0, "value", 0, 1, 1);
    program->Load("in vec4 position;\nuniform float value;\nvoid main() { gl_Position = position * value; }\n",
                  kGlobalsFragment);
    JBStrongPtr<RUDOShader> a(new RUDOShader()), b(new RUDOShader());
    a->SetProgram(program);
    b->SetProgram(program);
    a->GetUniformHandle(0, 0, 0).SetValue(1.5f);
    b->GetUniformHandle(0, 0, 0).SetValue(-4.0f);
    BeginFrame();
    RUDOGfxState& state = mgr->GetGfxState();
    auto applied = [&](RUDOShader* shader) {
        EXPECT_TRUE(state.SetShader(shader));
        state.ApplyStateChanges();
        const GLuint name = program->GetProgramHandle().Resource().nativeName;
        GLfloat value = 0;
        glGetUniformfv(name, glGetUniformLocation(name, "value"), &value);
        return value;
    };
    EXPECT_EQ(applied(a), 1.5f);
    EXPECT_EQ(applied(b), -4.0f);
    EXPECT_EQ(applied(a), 1.5f);
    EXPECT_EQ(applied(b), -4.0f);
    const GLuint name = program->GetProgramHandle().Resource().nativeName;
    glUniform1f(glGetUniformLocation(name, "value"), 7.0f);  // the program is bound
    EXPECT_EQ(applied(b), 7.0f);                             // unchanged: nothing sent
    b->GetUniformHandle(0, 0, 0).SetValue(0.25f);
    EXPECT_EQ(applied(b), 0.25f);
    state.SetShader(nullptr);
    state.ApplyStateChanges();
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

// A block declared without a binding point is bound at the index the
// driver gave it (asked of the driver, and not 0, where every block starts),
// and the shader's buffer for it, holding the shader's values, is what the
// driver has at that point after the apply.
TEST_F(ShaderGLTest, OpenGL3BlockWithoutBindingPointIsBoundAtItsOwnIndex) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    UseGL3();
    JBStrongPtr<RUDOShaderUniformFormat> format(new RUDOShaderUniformFormat());
    format->SetMemoryLayout(RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140);
    format->ReserveUniforms(1);
    format->DeclareUniform(0, "offset", 0, 4, 1);
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetDebugName("blocks");
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    program->ReserveUniformBlocks(2);
    program->DeclareUniformBlock(0, "Zeta", format, -1, 0);
    program->DeclareUniformBlock(1, "Alpha", format, 5, 0);
    program->Load(
        "in vec4 position;\n"
        "layout(std140) uniform Alpha { vec4 first; };\n"
        "layout(std140) uniform Zeta { vec4 offset; };\n"
        "void main() { gl_Position = position + first + offset; }\n",
        kGlobalsFragment);
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    const float offset[4] = {0.5f, -1.0f, 2.0f, 0.125f};
    shader->GetUniformHandle(1, 0, 0).SetValue(offset);
    BeginFrame();
    RUDOGfxState& state = mgr->GetGfxState();
    ASSERT_TRUE(state.SetShader(shader));
    state.ApplyStateChanges();
    ASSERT_EQ(program->GetFailedCreations(), 0u);
    const GLuint name = program->GetProgramHandle().Resource().nativeName;
    const GLuint index = glGetUniformBlockIndex(name, "Zeta");
    ASSERT_NE(index, GL_INVALID_INDEX);
    ASSERT_NE(index, 0u) << "block index 0 would pass without any binding";
    GLint binding = -1;
    glGetActiveUniformBlockiv(name, index, GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, static_cast<GLint>(index));
    glGetActiveUniformBlockiv(name, glGetUniformBlockIndex(name, "Alpha"), GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(binding, 5);
    RUDOShaderUniformBuffer* buffer = shader->GetUniformBuffer(1);
    ASSERT_NE(buffer, nullptr);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &bound);
    ASSERT_NE(bound, 0);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer->GetRingHandle(buffer->GetCurrent()).Resource().nativeName);
    float stored[4] = {};
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(bound));
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof stored, stored);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(stored[k], offset[k]) << k;
    state.SetShader(nullptr);
    state.ApplyStateChanges();
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(ShaderGLTest, Direct3D10BuiltinsLink) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = SelectDX10();
    ASSERT_NE(dx10, nullptr);
    testing::internal::CaptureStdout();
    mgr->OnContextDetected();
    BeginFrame();
    ExpectBuiltinsLinked(false);
    dx10->EndFrame();
    const std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed"), std::string::npos) << compileLog;
}

// The view globals on the Direct3D 10 backend: written into the program's
// block and read by the pixel shader, which draws them as red and green.
// The view rectangle is also the viewport: the drawn pixels are its area.
TEST_F(ShaderGLTest, Direct3D10ViewGlobalsReadBack) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = UseDX10();
    ASSERT_NE(dx10, nullptr);
    JBStrongPtr<RUDOShaderUniformFormat> format = Std140Format({{"viewWidth", 1}, {"halfHeight", 1}});
    JBStrongPtr<RUDOShaderProgram> program =
        HlslColourProgram("globals", "cbuffer View : register(b1) { float viewWidth; float halfHeight; };",
                          "float4 ( viewWidth / 255.0, halfHeight / 255.0, 0.8, 1.0 )");
    program->ReserveUniformBlocks(1);
    program->DeclareUniformBlock(0, "View", format, 1, 0);
    program->ReserveGlobals(2);
    program->SetGlobal(0, RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH, 1, 0, 0);
    program->SetGlobal(1, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT, 1, 1, 0);
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    OpenDrawing(2, 4, 30, 26);  // 28 wide, 22 high
    std::vector<uint8_t> got = DrawWith(shader);
    CloseDrawing(dx10);
    ASSERT_EQ(program->GetFailedCreations(), 0u);
    EXPECT_EQ(DrawnPixels(got, {28, 11, 204}), 28 * 22);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

// Two shaders on one program on the Direct3D 10 backend: each keeps its value
// in a buffer of its own, and each draw after a change of shader reads that
// shader's. Drawing the same unchanged shader again binds nothing: a buffer
// put in the register behind the cache's back is what the shader reads,
// until a change of the value sends the shader's buffer again.
TEST_F(ShaderGLTest, Direct3D10TwoShadersOnOneProgramUploadAlternately) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = UseDX10();
    ASSERT_NE(dx10, nullptr);
    JBStrongPtr<RUDOShaderUniformFormat> format = Std140Format({{"value", 1}});
    JBStrongPtr<RUDOShaderProgram> program = HlslColourProgram(
        "alternate", "cbuffer Value : register(b2) { float value; };", "float4 ( value / 255.0, 0.2, 0.4, 1.0 )");
    program->ReserveUniformBlocks(1);
    program->DeclareUniformBlock(0, "Value", format, 2, 0);
    JBStrongPtr<RUDOShader> a(new RUDOShader()), b(new RUDOShader());
    a->SetProgram(program);
    b->SetProgram(program);
    a->GetUniformHandle(1, 0, 0).SetValue(60.0f);
    b->GetUniformHandle(1, 0, 0).SetValue(200.0f);
    OpenDrawing(0, 0, kShaderGLSize, kShaderGLSize);
    auto red = [&](RUDOShader* shader) {
        const std::vector<uint8_t> got = DrawWith(shader);
        return got.size() >= 4 ? int(got[4 * (kShaderGLSize * kShaderGLSize / 2 + kShaderGLSize / 2)]) : -1;
    };
    EXPECT_EQ(red(a), 60);
    EXPECT_EQ(red(b), 200);
    EXPECT_EQ(red(a), 60);
    const std::vector<uint8_t> whole = DrawWith(b);
    EXPECT_EQ(DrawnPixels(whole, {200, 51, 102}), kShaderGLSize * kShaderGLSize);

    D3D10_BUFFER_DESC desc;
    desc.ByteWidth = 16;
    desc.Usage = D3D10_USAGE_DYNAMIC;
    desc.BindFlags = D3D10_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_WRITE;
    ID3D10Buffer* behind = nullptr;
    ASSERT_EQ(dx10Backend.d3d->CreateBuffer(&desc, nullptr, &behind), S_OK);
    void* bytes = nullptr;
    ASSERT_EQ(behind->Map(D3D10_MAP_WRITE_DISCARD, 0, &bytes), S_OK);
    const float seven[4] = {7.0f, 0, 0, 0};
    std::memcpy(bytes, seven, sizeof seven);
    behind->Unmap();
    dx10Backend.d3d->VSSetConstantBuffers(2, 1, &behind);
    dx10Backend.d3d->PSSetConstantBuffers(2, 1, &behind);
    EXPECT_EQ(red(b), 7);  // unchanged: nothing sent
    b->GetUniformHandle(1, 0, 0).SetValue(90.0f);
    EXPECT_EQ(red(b), 90);
    CloseDrawing(dx10);
    behind->Release();
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

// A block declared without a binding point on the Direct3D 10 backend: its
// index is the register its constant buffer is read from, in the compiled
// code (b4 where the source names it, b0 where it names none), and the
// shader's buffer for it is bound there: the pixel shader sees its values
// (blue and red) beside those of a block with a binding point of its own
// (green).
TEST_F(ShaderGLTest, Direct3D10BlockWithoutBindingPointIsBoundAtItsOwnIndex) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = UseDX10();
    ASSERT_NE(dx10, nullptr);
    const struct {
        const char* reg;
        int32_t index;
    } cases[] = {{": register(b4)", 4}, {"", 0}};
    JBStrongPtr<RUDOShaderUniformFormat> format = Std140Format({{"offset", 4}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        JBStrongPtr<RUDOShaderProgram> program =
            HlslColourProgram("blocks",
                              std::string("cbuffer Alpha : register(b5) { float4 first; }; cbuffer Zeta ") + c.reg +
                                  " { float4 offset; };",
                              "first + offset");
        program->ReserveUniformBlocks(2);
        program->DeclareUniformBlock(0, "Zeta", format, -1, 0);
        program->DeclareUniformBlock(1, "Alpha", format, 5, 0);
        JBStrongPtr<RUDOShader> shader(new RUDOShader());
        shader->SetProgram(program);
        const float offset[4] = {40 / 255.0f, 0.0f, 120 / 255.0f, 0.5f};
        const float first[4] = {0.0f, 80 / 255.0f, 0.0f, 0.5f};
        shader->GetUniformHandle(1, 0, 0).SetValue(offset);
        shader->GetUniformHandle(2, 0, 0).SetValue(first);
        OpenDrawing(0, 0, kShaderGLSize, kShaderGLSize);
        const std::vector<uint8_t> got = DrawWith(shader);
        CloseDrawing(dx10);
        ASSERT_EQ(program->GetFailedCreations(), 0u);
        EXPECT_EQ(program->GetUniformBlock(0)->mBlockIndex, c.index);
        EXPECT_EQ(program->GetUniformBlock(0)->mBindingPoint, c.index);
        EXPECT_EQ(program->GetUniformBlock(1)->mBindingPoint, 5);
        EXPECT_EQ(DrawnPixels(got, {40, 80, 120}), kShaderGLSize * kShaderGLSize);
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

}  // namespace
