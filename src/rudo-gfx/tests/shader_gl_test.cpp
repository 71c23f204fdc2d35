// Shader programs on real contexts under Xvfb: every loadable built-in
// links on the OpenGL 3 backend and on the Direct3D 10 backend over its
// OpenGL layer (the link status asked of the driver itself); the view
// globals read back with glGetUniformfv; a broken fragment source is
// logged with the program's name and nothing crashes.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOShaderMgr.h"
#include "rudo-gfx/RUDORenderMgr.h"
#include "GfxGLWindow.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kShaderGLSize = 32;

class ShaderGLTest : public RudoLuaTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window("shaders", kShaderGLSize, kShaderGLSize, &window, &glContext, &why)) << why;
        RudoLuaTest::SetUp();
        RUDORenderMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
    }
    void TearDown() override {
        if (!glContext) return;
        RudoLuaTest::TearDown();
        JBContextMgr::SetCurrent(nullptr);
        dx10Backend.Release();
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void UseGL3() {
        JBGfxDeviceGL3::Affirm();
        JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
    }
    // Creates what is pending, as a frame does.
    JBGfx* BeginFrame() {
        mgr->SetBufferSize(kShaderGLSize, kShaderGLSize);
        mgr->GetPipelineClerk().BeginFrame(mgr->GetGfxState());
        mgr->GetResourceClerk().Update();
        return mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
    }
    // Every built-in but the empty effects program is created and linked.
    void ExpectBuiltinsLinked(bool askDriver) {
        for (uint32_t id = 0; id < RUDOShaderMgr::TOTAL_BASE_SHADERS; ++id) {
            SCOPED_TRACE(id);
            RUDOShader* shader = RUDOShaderMgr::Get()->GetShader(id);
            ASSERT_NE(shader, nullptr);
            RUDOShaderProgram* program = shader->GetProgram();
            if (id == RUDOShaderMgr::FONT_EFFECTS_SHADER) {
                EXPECT_EQ(program, nullptr);  // no source of any device
                continue;
            }
            ASSERT_NE(program, nullptr);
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

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDOGfxMgr* mgr = nullptr;
    gfxtest::DX10OnWindow dx10Backend;
};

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

TEST_F(ShaderGLTest, Direct3D10BuiltinsLink) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = dx10Backend.Select(window, kShaderGLSize, kShaderGLSize);
    ASSERT_NE(dx10, nullptr);
    testing::internal::CaptureStdout();
    mgr->OnContextDetected();
    BeginFrame();
    ExpectBuiltinsLinked(false);
    dx10->EndFrame();
    const std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed"), std::string::npos) << compileLog;
}

}  // namespace
