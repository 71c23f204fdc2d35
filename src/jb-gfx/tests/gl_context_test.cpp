// The OpenGL backends on a real context (Mesa's software rasteriser under
// Xvfb when no display is set): device start-up, clearing and reading back
// through the command interface, shader compile and link, error scopes and
// object deletion.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceGL.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/tests/JBGfxTestScene.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "jb-stream/JBCopyOnWrite.h"
#include "testing/JBTestGLWindow.h"

namespace {

// One hidden 64x64 window with a context of the asked profile (OpenGL 3.3
// core, or 2.1 compatibility for the legacy device).
class GLWindow {
public:
    // A display has to exist before a window can be made, so that step goes first. Both steps
    // report into the same mError, so Error() explains whichever one failed; callers take false as
    // a reason to skip the test.
    bool Open(bool core) {
        if (!jbtest::EnsureDisplay(&mError)) return false;
        return mGL.Open("gfx test", 64, 64, &mError, core ? jbtest::GLProfile::Core33 : jbtest::GLProfile::Compat21);
    }
    const std::string& Error() const { return mError; }

private:
    jbtest::GLWindow mGL;
    std::string mError;
};

// Copies the pixels during the callback, so a test can look at them after ReadPixels has returned.
// The call count tells a read that delivered nothing from one that delivered an empty block.
struct PixelListener : JBGfxListener {
    std::vector<uint8_t> bytes;
    int calls = 0;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) override {
        ++calls;
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

// Both kinds of lookup land in one list as pairs of the answer and the caller's user value, so the
// list's size also counts the callbacks.
struct LocationListener : JBGfxListener {
    std::vector<std::pair<uint32_t, uintptr_t>> got;
    void OnUniformLocation(uint32_t location, uintptr_t user) override { got.push_back({location, user}); }
    void OnUniformBlockIndex(uint32_t index, uintptr_t user) override { got.push_back({index, user}); }
};

// The window, context and device are shared by the whole suite, while each test gets its own
// immediate JBGfx. The OpenGL state itself lives on from test to test, so a test that binds a
// target or leaves an error behind can affect the next one.
class GL3Test : public ::testing::Test {
protected:
    // sOpen is set last, so it is true just when every step before it ran. On the early return the
    // window object stays allocated, because SetUp reads the reason for the skip from it.
    static void SetUpTestSuite() {
        sWindow = new GLWindow;
        if (!sWindow->Open(true)) return;
        sContext = JBContextMgr::Create();
        sDevice = JBGfxDeviceGL3::Affirm();
        // The output of this first Init cannot be had again later, since a second Init does not
        // load the entry points. It is kept here for the test that checks it.
        testing::internal::CaptureStdout();
        sDevice->Init();
        sFirstInitOutput = testing::internal::GetCapturedStdout();
        sOpen = true;
    }
    // Runs after a failed start-up too, hence the test on sContext. The JBContext goes before the
    // window, while the OpenGL context that the window owns still exists.
    static void TearDownTestSuite() {
        if (sContext) JBContextMgr::Delete(sContext);
        JBContextMgr::SetCurrent(nullptr);
        sContext = nullptr;
        delete sWindow;
        sWindow = nullptr;
    }
    void SetUp() override {
        // googletest still calls TearDown after a skip in SetUp; mGfx is then null and deleting it
        // does nothing.
        if (!sOpen) GTEST_SKIP() << "no OpenGL 3.3 context: " << sWindow->Error();
        JBContextMgr::SetCurrent(sContext);
        mGfx = sDevice->CreateImmediate();
        // glGetError hands out one recorded error per call, so it takes a loop to empty it. An
        // error left by an earlier test would otherwise be counted against this one.
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override { delete mGfx; }

    // A colour texture of that size attached to a new frame buffer.
    void MakeTarget(uint32_t width, uint32_t height, JBGfxHandle& fb, JBGfxHandle& tex) {
        JBGfxTextureDesc td;
        td.width = width;
        td.height = height;
        tex = mGfx->CreateTexture(td);
        // The null data pointer reserves storage without filling it; the tests clear the target
        // before they read from it.
        mGfx->AllocateTexture(tex.Resource(), nullptr, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        JBGfxFramebufferDesc fd;
        fd.width = width;
        fd.height = height;
        fb = mGfx->CreateFramebuffer(fd);
        mGfx->FramebufferTexture2D(fb.Resource(), JGL_FRAMEBUFFER_ATTACHMENT_COLOR, tex.Resource(), 0);
        mGfx->BeginErrorScope();
        mGfx->CheckFramebufferStatus(fb.Resource());
        EXPECT_TRUE(mGfx->ErrorScopeOK());
        // The bind has to follow the status check, because the check leaves native frame buffer 0
        // bound. In the other order the clears and reads that follow would go to the window
        // instead of the texture.
        mGfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, fb.Resource());
        mGfx->Viewport(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    }

    static GLWindow* sWindow;
    static JBContext* sContext;
    static JBGfxDeviceGL3* sDevice;
    static std::string sFirstInitOutput;
    static bool sOpen;
    JBGfx* mGfx = nullptr;
};

GLWindow* GL3Test::sWindow = nullptr;
JBContext* GL3Test::sContext = nullptr;
JBGfxDeviceGL3* GL3Test::sDevice = nullptr;
std::string GL3Test::sFirstInitOutput;
bool GL3Test::sOpen = false;

TEST_F(GL3Test, InitReportsTheDriverVersion) {
    // The expected values come straight from the driver, so the test holds for whatever version it
    // offers from 3.3 up.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    int major = 0, minor = 0;
    // Reads just the leading numbers: a string that starts "4.5 (Core Profile)" gives 4 and 5, and
    // the line looked for below becomes "init gl3 done:4, 5".
    ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
    char done[64];
    std::snprintf(done, sizeof done, "init gl3 done:%d, %d\n", major, minor);
    // The entry points are loaded once per process: another suite of this
    // program may have brought a device up first.
    size_t glew = sFirstInitOutput.find("glew init\n");
    // If the line is there it must come first, ahead of the version line; if it is missing, that
    // is accepted.
    if (glew != std::string::npos) EXPECT_EQ(glew, 0u) << sFirstInitOutput;
    EXPECT_NE(sFirstInitOutput.find(done), std::string::npos) << sFirstInitOutput;
    EXPECT_EQ(sDevice->GetInfo().major, static_cast<uint32_t>(major));
    // OpenGL 3.3 guarantees textures of at least 1024 texels a side and at least 16 image units
    // for a shader stage, so these floors do not depend on the driver.
    EXPECT_GE(sDevice->GetCap(JGL_CAPS_MAX_TEXTURE_SIZE), 1024u);
    EXPECT_GE(sDevice->GetCap(JGL_CAPS_MAX_TEXTURE_UNITS), 16u);
    EXPECT_STREQ(sDevice->GetString(JGL_STRING_VERSION), version);
    EXPECT_EQ(sDevice->GetError(), (JGLEnum)JGL_ERROR_NONE);

    // Again: the entry points are not loaded twice, the version is read again.
    testing::internal::CaptureStdout();
    sDevice->Init();
    std::string second = testing::internal::GetCapturedStdout();
    EXPECT_EQ(second.find("glew init"), std::string::npos) << second;
    EXPECT_NE(second.find(done), std::string::npos) << second;
}

TEST_F(GL3Test, ClearThenReadBackThroughTheInterface) {
    // 5 pixels of RGB make 15-byte rows: the read must not pad them.
    struct Case {
        // With a pack alignment of 4, the 15-byte rows of the 5 x 3 case would start 16 bytes
        // apart and the 21-byte rows of the 7 x 2 case 24 apart. Packed tightly they make 45 and
        // 42 bytes. The RGBA case has 32-byte rows, which need no padding either way.
        uint32_t width, height;
        JGLEnum format;
        uint32_t bpp;
    } const cases[] = {
        {8, 4, JGL_PIXEL_FORMAT_RGBA, 4}, {5, 3, JGL_PIXEL_FORMAT_RGB, 3}, {7, 2, JGL_PIXEL_FORMAT_RGB, 3}};
    for (const Case& c : cases) {
        JBGfxHandle fb, tex;
        MakeTarget(c.width, c.height, fb, tex);
        mGfx->ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        mGfx->Clear(JBGFX_CLEAR_COLOR);
        // Set again on each pass, so that a value left by the previous read cannot hide a
        // ReadPixels that fails to set its own alignment.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);  // what a driver starts with
        PixelListener* pixels = new PixelListener;
        // The test holds its own reference until the Release below, since it reads the listener's
        // members after the call.
        pixels->Retain();
        mGfx->ReadPixels(0, 0, static_cast<int32_t>(c.width), static_cast<int32_t>(c.height), c.format,
                         JGL_PIXEL_TYPE_UNSIGNED_BYTE, c.bpp, pixels, 7);
        // Checked right after the call: the listener must have been called before ReadPixels
        // returns, not at some later flush.
        ASSERT_EQ(pixels->calls, 1);
        ASSERT_EQ(pixels->bytes.size(), c.width * c.height * c.bpp);
        for (size_t i = 0; i < pixels->bytes.size(); i += c.bpp) {
            ASSERT_EQ(pixels->bytes[i + 0], 255) << c.width << " at " << i;
            // 0.5 x 255 is 127.5, which a driver may store as 127 or 128. The channels cleared to
            // 0 or 1 convert exactly and are compared exactly. If padding had slipped in, the
            // channels would drift from the second row on.
            ASSERT_NEAR(pixels->bytes[i + 1], 128, 1) << c.width << " at " << i;
            ASSERT_EQ(pixels->bytes[i + 2], 0) << c.width << " at " << i;
            if (c.bpp == 4) ASSERT_EQ(pixels->bytes[i + 3], 255);
        }
        pixels->Release();
        // Unbind before deleting, so the next pass and the next test do not start from a target
        // that is gone.
        mGfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, JBGfxResource::EMPTY);
        mGfx->Delete(fb.Resource());
        mGfx->Delete(tex.Resource());
    }
    EXPECT_EQ(sDevice->GetError(), (JGLEnum)JGL_ERROR_NONE);
}

TEST_F(GL3Test, ClearFlagsChooseTheBuffers) {
    JBGfxHandle fb, tex;
    MakeTarget(4, 4, fb, tex);
    mGfx->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    mGfx->Clear(JBGFX_CLEAR_COLOR);
    // White differs from the blue already in the target, so a Clear that wrongly touched the
    // colour buffer would show in the pixel read below.
    mGfx->ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    mGfx->Clear(8);  // no known bit: nothing is cleared
    PixelListener* pixels = new PixelListener;
    pixels->Retain();
    mGfx->ReadPixels(0, 0, 1, 1, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
    EXPECT_EQ(pixels->bytes, (std::vector<uint8_t>{0, 0, 255, 255}));
    // Without a listener nothing is read.
    mGfx->ReadPixels(0, 0, 1, 1, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, nullptr, 0);
    EXPECT_EQ(pixels->calls, 1);
    pixels->Release();
    mGfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, JBGfxResource::EMPTY);
    // Starts at -1, so that a 0 afterwards must have come from the query.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);  // binding the empty record unbinds
    mGfx->Delete(fb.Resource());
    mGfx->Delete(tex.Resource());
}

TEST_F(GL3Test, BuiltinProgramsCompileAndLinkOnTheDriver) {
    // Each kind is built from nothing and deleted again, inside an error scope of its own, so a
    // failure message names the kind that caused it.
    for (uint32_t kind = 0; kind < 8; ++kind) {
        std::string vs, fs, v, f;
        sDevice->GetBuiltinShaderSource(kind, vs, fs);
        // The prelude must stand in front of the source, as GLSL wants its version line first. The
        // call appends to the empty string and hands the same string back, so += puts the source
        // after it.
        sDevice->AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, v) += vs;
        sDevice->AppendShaderPrelude(JGL_SHADER_TYPE_FRAGMENT, f) += fs;
        JBGfxShaderDesc vd, fd;
        fd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
        mGfx->BeginErrorScope();
        JBGfxHandle vertex = mGfx->CreateShader(vd);
        JBGfxHandle fragment = mGfx->CreateShader(fd);
        JBGfxHandle program = mGfx->CreateProgram(JBGfxProgramDesc());
        mGfx->ShaderSource(vertex.Resource(), v.c_str(), v.size());
        mGfx->CompileShader(vertex.Resource(), true);
        mGfx->ShaderSource(fragment.Resource(), f.c_str(), f.size());
        mGfx->CompileShader(fragment.Resource(), true);
        mGfx->AttachShaders(program.Resource(), vertex.Resource(), fragment.Resource(), JBGfxResource::EMPTY,
                            JBGfxResource::EMPTY, JBGfxResource::EMPTY);
        // OpenGL applies an attribute binding at the next link, so this has to come before
        // LinkProgram; after it, the call would have no effect on the linked program.
        mGfx->BindAttribLocation(program.Resource(), 0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
        mGfx->LinkProgram(program.Resource(), true);
        // One check covers all the steps since BeginErrorScope, because a failure stays recorded
        // while later calls succeed.
        EXPECT_TRUE(mGfx->ErrorScopeOK()) << "kind " << kind;
        GLint attached = 0;
        glGetProgramiv(program->nativeName, GL_ATTACHED_SHADERS, &attached);
        EXPECT_EQ(attached, 2);

        LocationListener* where = new LocationListener;
        where->Retain();
        // These two kinds take their uniforms from a block, so they are looked up by block index.
        // The 11 is a value of the caller's own that must come back unchanged with the answer.
        if (kind == 6 || kind == 7) {
            mGfx->GetUniformBlockIndex(program.Resource(), "Main", where, 11);
            ASSERT_EQ(where->got.size(), 1u);
            // OpenGL answers with GL_INVALID_INDEX when the program has no active block of that
            // name.
            EXPECT_NE(where->got[0].first, (uint32_t)GL_INVALID_INDEX);
            EXPECT_EQ(where->got[0].second, 11u);
        }
        if (kind == 0) {
            mGfx->GetUniformLocation(program.Resource(), "sampler", where, 3);
            // A lookup without a listener must report nowhere: the list still has one entry, the
            // one with user value 3.
            mGfx->GetUniformLocation(program.Resource(), "sampler", nullptr, 4);
            ASSERT_EQ(where->got.size(), 1u);
            EXPECT_EQ(where->got[0].second, 3u);
        }
        where->Release();
        for (JBGfxHandle* h : {&vertex, &fragment, &program}) {
            GLuint name = (*h)->nativeName;
            // Type and name are copied before the deletion, because Delete sets the record's type
            // to 0.
            uint32_t type = (*h)->type;
            mGfx->Delete(h->Resource());
            EXPECT_EQ((*h)->type, 0u);
            EXPECT_EQ((*h)->status, 0u);
            // Delete leaves the native name in the record, so a name that is not 0 does not mean
            // the object still exists; the status is what tells.
            EXPECT_EQ((*h)->nativeName, name);
            // The shaders go first, while still attached, and OpenGL then merely marks them until
            // the program lets go of them. Asking whether their names are gone at this point would
            // therefore prove nothing. The program is not in use, so its name is freed at once.
            if (type == JBGFX_RESOURCE_PROGRAM) {
                EXPECT_FALSE(glIsProgram(name));
            }
        }
    }
    EXPECT_EQ(sDevice->GetError(), (JGLEnum)JGL_ERROR_NONE);
}

TEST_F(GL3Test, FailedCompileKeepsTheScopeFailedUntilANewScope) {
    JBGfxShaderDesc vd;
    JBGfxHandle shader = mGfx->CreateShader(vd);
    // The syntax is fine but the function is declared nowhere, so the compiler must reject the
    // shader on any driver.
    const char bad[] = "#version 330 core\nvoid main () { undefined_call (); }\n";
    mGfx->BeginErrorScope();
    // The length leaves out the string's closing zero byte, which is not part of the source.
    mGfx->ShaderSource(shader.Resource(), bad, sizeof bad - 1);
    testing::internal::CaptureStdout();
    mGfx->CompileShader(shader.Resource(), true);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(log.empty());
    EXPECT_TRUE(mGfx->ErrorScopeFailed());
    // Neither of these calls fails, which is the point: later success must not wipe out the
    // recorded failure.
    mGfx->ClearColor(0, 0, 0, 0);
    mGfx->Flush(false);
    EXPECT_FALSE(mGfx->ErrorScopeOK());
    // Ending the scope keeps its result readable; it is BeginErrorScope that resets it.
    mGfx->EndErrorScope();
    EXPECT_TRUE(mGfx->ErrorScopeFailed());
    mGfx->BeginErrorScope();
    EXPECT_TRUE(mGfx->ErrorScopeOK());
    // Without the log wanted, nothing is printed.
    testing::internal::CaptureStdout();
    // The shader still holds the bad source, so it fails again, now in the fresh scope. Turning
    // the log off silences the output but must not hide the failure.
    mGfx->CompileShader(shader.Resource(), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(mGfx->ErrorScopeFailed());
    mGfx->Delete(shader.Resource());
}

TEST_F(GL3Test, DeleteOnlyDeletesWhatTheBackendAllocated) {
    JBGfxHandle current = mGfx->GetCurrentFramebuffer();
    EXPECT_EQ(current->type, (uint32_t)JBGFX_RESOURCE_FRAMEBUFFER);
    // This record describes a frame buffer that the backend did not create. Deleting it empties
    // the record, and a second Delete finds status 0 and does nothing.
    EXPECT_EQ(current->status, (uint32_t)JBGFX_STATUS_WRAPPED);
    mGfx->Delete(current.Resource());
    EXPECT_EQ(current->status, 0u);
    mGfx->Delete(current.Resource());  // already deleted: nothing

    JBGfxHandle buffer = mGfx->CreateBuffer(JBGfxBufferDesc());
    EXPECT_EQ(buffer->status, (uint32_t)JBGFX_STATUS_ALLOCATED);
    GLuint name = buffer->nativeName;
    // A name from glGenBuffers does not count as a buffer until it has been bound once, so
    // glIsBuffer is asked after the storage has been set.
    mGfx->BufferData(buffer.Resource(), 64, nullptr, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    EXPECT_TRUE(glIsBuffer(name));
    mGfx->Delete(buffer.Resource());
    EXPECT_FALSE(glIsBuffer(name));

    // Types the OpenGL backends do not have end empty.
    JBGfxHandle state = mGfx->CreateDrawState(JBGfxStateDesc());
    EXPECT_EQ(state->type, 0u);
    EXPECT_EQ(state->status, 0u);
}

// Uniform writes land where the interface's convention puts them: a vector
// at location + index, a 3x3 matrix at location + 3 x index, a 4x4 matrix at
// location + 4 x index. Explicit locations let the test read them back.
TEST_F(GL3Test, UniformWritesLandAtTheirLocations) {
    // The locations are picked to fit the index rule: 3 is 3 x 1 for the mat3 and 8 is 4 x 2 for
    // the mat4. Every uniform feeds gl_Position, so the compiler cannot drop one as unused and
    // leave its location without a value to read.
    const char vs[] =
        "#version 330 core\n#extension GL_ARB_explicit_uniform_location : require\n"
        "layout(location = 1) uniform vec2 v;\n layout(location = 3) uniform mat3 m3;\n"
        "layout(location = 8) uniform mat4 m4;\n layout(location = 12) uniform ivec2 iv;\n"
        "in vec4 position;\n"
        "void main () { gl_Position = m4 * position + vec4(m3[0] + vec3(v, float(iv.x + iv.y)), 0.0); }\n";
    const char fs[] = "#version 330 core\nout vec4 c;\nvoid main () { c = vec4(1.0); }\n";
    JBGfxShaderDesc vd, fd;
    fd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    JBGfxHandle vertex = mGfx->CreateShader(vd), fragment = mGfx->CreateShader(fd);
    JBGfxHandle program = mGfx->CreateProgram(JBGfxProgramDesc());
    mGfx->BeginErrorScope();
    mGfx->ShaderSource(vertex.Resource(), vs, sizeof vs - 1);
    mGfx->CompileShader(vertex.Resource(), true);
    mGfx->ShaderSource(fragment.Resource(), fs, sizeof fs - 1);
    mGfx->CompileShader(fragment.Resource(), true);
    mGfx->AttachShaders(program.Resource(), vertex.Resource(), fragment.Resource(), JBGfxResource::EMPTY,
                        JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    mGfx->LinkProgram(program.Resource(), true);
    // The shader requires the extension, so a driver without it fails the compile and the test is
    // skipped. Any other compile or link failure here ends in the same skip.
    if (mGfx->ErrorScopeFailed()) GTEST_SKIP() << "no explicit uniform locations on this driver";
    // Uniform writes go to the program in use, so it must be current before the first one. The
    // reads below name the program instead.
    mGfx->UseProgram(program.Resource());
    GLuint p = program->nativeName;

    // The values are all different, 1 to 16, 100 to 108, then 5 and 6, so a matrix written to the
    // wrong place or cut short shows in the element checked, often the last one.
    float m4[16], m3[9], v2[2] = {5.0f, 6.0f};
    for (int i = 0; i < 16; ++i) m4[i] = static_cast<float>(i + 1);
    for (int i = 0; i < 9; ++i) m3[i] = static_cast<float>(100 + i);
    const int32_t iv[2] = {7, -8};
    mGfx->UniformFloat(0, 2, 16, 1, m4);  // 0 + 4 x 2 = 8
    mGfx->UniformFloat(0, 1, 9, 1, m3);   // 0 + 3 x 1 = 3
    mGfx->UniformFloat(0, 1, 2, 1, v2);   // 0 + 1 = 1
    // The index 3 is passed to show that it is ignored: the value must land at 12, not at 15.
    mGfx->UniformInt(12, 3, 2, 1, iv);    // integers: the location itself
    float got[16] = {};
    glGetUniformfv(p, 8, got);
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(got[15], 16.0f);
    glGetUniformfv(p, 3, got);
    EXPECT_EQ(got[8], 108.0f);
    glGetUniformfv(p, 1, got);
    EXPECT_EQ(got[1], 6.0f);
    GLint igot[2] = {};
    glGetUniformiv(p, 12, igot);
    EXPECT_EQ(igot[1], -8);
    // A width the interface does not know writes nothing.
    float other[16] = {};
    // The source is all zeros, so a write that did happen would turn the first element of m4 from
    // 1 to 0.
    mGfx->UniformFloat(8, 0, 5, 1, other);
    glGetUniformfv(p, 8, got);
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(sDevice->GetError(), (JGLEnum)JGL_ERROR_NONE);
    for (JBGfxHandle* h : {&vertex, &fragment, &program}) mGfx->Delete(h->Resource());
}

TEST_F(GL3Test, IncompleteFramebufferFailsTheScope) {
    // OpenGL 3.3 calls a frame buffer without any attachment incomplete, which gives a failure
    // that does not depend on the driver.
    JBGfxHandle fb = mGfx->CreateFramebuffer(JBGfxFramebufferDesc());  // nothing attached
    mGfx->BeginErrorScope();
    mGfx->CheckFramebufferStatus(fb.Resource());
    EXPECT_TRUE(mGfx->ErrorScopeFailed());
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);  // the check leaves native frame buffer 0 bound
    mGfx->Delete(fb.Resource());
    EXPECT_EQ(sDevice->GetError(), (JGLEnum)JGL_ERROR_NONE);
}

// The classic device runs on a compatibility context.
TEST(GLClassicTest, InitAndFixedFunctionCalls) {
    // Declared first and so destroyed last: the OpenGL context outlives the JBGfx and the
    // JBContext that are deleted at the end.
    GLWindow window;
    if (!window.Open(false)) GTEST_SKIP() << "no compatibility context: " << window.Error();
    JBContext* context = JBContextMgr::Create();
    JBGfxDeviceGL* device = JBGfxDeviceGL::Affirm();
    testing::internal::CaptureStdout();
    device->Init();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the classic device prints nothing
    EXPECT_GE(device->GetInfo().major, 2u);
    EXPECT_GT(device->GetCap(JGL_CAPS_MAX_TEXTURE_SIZE), 0u);
    while (glGetError() != GL_NO_ERROR) {}
    JBGfx* gfx = device->CreateImmediate();
    gfx->Color(0.25f, 0.5f, 0.75f, 1.0f);
    GLfloat color[4] = {};
    // The fixed-function current colour can be queried directly, so no drawing is needed; 0.5 has
    // an exact float form.
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    gfx->EnableClientState(JGL_PIPELINE_VERTEX_ARRAY);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    gfx->DisableClientState(JGL_PIPELINE_VERTEX_ARRAY);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

    // BufferData leaves nothing bound.
    JBGfxHandle buffer = gfx->CreateBuffer(JBGfxBufferDesc());
    gfx->BufferData(buffer.Resource(), 16, nullptr, 0, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    gfx->Delete(buffer.Resource());

    // Client-side vertex data: the pointer is the buffer's bytes plus the offset.
    struct Bytes : JBSharedConstBuffer {
        // OpenGL keeps the address and not a copy, so the object must stay alive for as long as
        // the attribute may be read.
        uint8_t data[64] = {};
        const void* GetConstBuffer() override { return data; }
        uint64_t GetSize() override { return sizeof data; }
    };
    Bytes* bytes = new Bytes;
    bytes->Retain();
    // With no array buffer bound, OpenGL takes the pointer as a plain memory address. That is why
    // it matters that BufferData above left nothing bound.
    gfx->VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 8, bytes, 12);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, bytes->data + 12);
    GLint enabled = 1;
    // Starts at 1, so the 0 expected below must come from the query.
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);  // enabling is a command of its own here
    gfx->EnableVertexAttribArray(1);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    // Without a client buffer the offset alone becomes the pointer, 12 here, which is the form
    // OpenGL expects for an offset into a bound buffer object.
    gfx->VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 8, nullptr, 12);
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 12u);
    gfx->DisableVertexAttribArray(1);
    bytes->Release();
    EXPECT_EQ(device->GetError(), (JGLEnum)JGL_ERROR_NONE);
    delete gfx;
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

// The classic device draws a textured quad from client-side vertex data
// with its built-in textured program: each quarter of the quad shows the
// texel of the 2 x 2 texture there, times the vertex colour.
TEST(GLClassicTest, DrawsATexturedQuad) {
    // Mesa 22.3.6-1+deb12u2's compatibility context leaves two small blocks
    // of its own unfreed after this draw (made from its generated code, so
    // no frame of ours or of a named library is there to suppress by): the
    // leak check skips what this thread allocates while the test runs.
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    GLWindow window;
    if (!window.Open(false)) GTEST_SKIP() << "no compatibility context: " << window.Error();
    JBContext* context = JBContextMgr::Create();
    JBGfxDeviceGL* device = JBGfxDeviceGL::Affirm();
    device->Init();
    JBGfx* gfx = device->CreateImmediate();
    // The scene helpers add the handles they create to this list, and the loop at the end of the
    // test deletes them.
    std::vector<JBGfxHandle> keep;
    JBGfxResource& program = jbtest::SceneProgram(*gfx, *device, 0, true, keep);
    gfx->BeginErrorScope();
    EXPECT_TRUE(gfx->ErrorScopeOK());
    JBGfxResource& texture = jbtest::SceneTexture(*gfx, keep);  // red, green / blue, half-transparent white
    gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, JBGfxResource::EMPTY);
    gfx->Viewport(0, 0, 64, 64);
    // One texel is half transparent; with blending on it would mix with the black behind it, and
    // the exact colours below would not come out.
    gfx->Disable(JGL_PIPELINE_BLEND);
    gfx->ClearColor(0, 0, 0, 1);
    gfx->Clear(JBGFX_CLEAR_COLOR);
    // Pixels 16-48 both ways; uv 0,0 at the top left; colour (1, 0.5, 1).
    const float l = -0.5f, r = 0.5f, t = 0.5f, b = -0.5f;
    // Two triangles that share the diagonal from bottom left to top right. A vertex takes 28
    // bytes: four position floats at 0, two texture coordinates at 16 and four colour bytes at 24,
    // which are the offsets given to VertexAttribPointer below.
    jbtest::SceneVertex corners[6] = {{l, b, 0, 1, 0, 1, 255, 128, 255, 255}, {r, b, 0, 1, 1, 1, 255, 128, 255, 255},
                                      {r, t, 0, 1, 1, 0, 255, 128, 255, 255}, {l, b, 0, 1, 0, 1, 255, 128, 255, 255},
                                      {r, t, 0, 1, 1, 0, 255, 128, 255, 255}, {l, t, 0, 1, 0, 0, 255, 128, 255, 255}};
    std::vector<uint8_t> bytes;
    for (const jbtest::SceneVertex& v : corners) jbtest::ScenePut(bytes, &v, 28);
    jbtest::SceneBytes* data = new jbtest::SceneBytes(bytes);
    // The vertex data is read from this memory when DrawArrays runs, so the reference is held
    // until the drawing is over.
    data->Retain();
    gfx->UseProgram(program);
    gfx->ActiveTexture(0);
    gfx->BindTexture(texture);
    gfx->BindBuffer(JGL_BUFFER_TARGET_ARRAY, JBGfxResource::EMPTY);
    gfx->VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 28, data, 0);
    gfx->VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 28, data, 16);
    // Normalised, so the bytes reach the shader as 0 to 1: 128 becomes 128 / 255, about 0.502.
    gfx->VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, data, 24);
    for (uint32_t i = 0; i < 3; ++i) gfx->EnableVertexAttribArray(i);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);
    // The arrays still point into the vertex data, so they are switched off before that data is
    // released.
    for (uint32_t i = 0; i < 3; ++i) gfx->DisableVertexAttribArray(i);
    PixelListener* pixels = new PixelListener;
    pixels->Retain();
    gfx->ReadPixels(0, 0, 64, 64, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
    ASSERT_EQ(pixels->bytes.size(), 64u * 64u * 4u);
    // At x, y counted from the bottom (OpenGL's read order): the RGB there.
    auto at = [&](int x, int y) {
        // Rows are 64 pixels of 4 bytes: at(24, 40) starts at (40 x 64 + 24) x 4 = 10336.
        const uint8_t* p = &pixels->bytes[(static_cast<size_t>(y) * 64 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const int g = 128;  // the vertex colour's green
    // The points 24 and 40 lie near the middle of each quarter of the 16 to 48 square, away from
    // the borders between texels. The upper half has the larger y but the smaller v, so it shows
    // the texture's first row.
    EXPECT_EQ(at(24, 40), (std::vector<int>{255, 0, 0}));  // top left: red
    EXPECT_EQ(at(40, 40), (std::vector<int>{0, g, 0}));    // top right: green
    EXPECT_EQ(at(24, 24), (std::vector<int>{0, 0, 255}));  // bottom left: blue
    // The white texel keeps full red and blue, while its green is 255 x 128 / 255 = 128. Its alpha
    // has no effect, as blending is off.
    EXPECT_EQ(at(40, 24), (std::vector<int>{255, g, 255}));
    EXPECT_EQ(at(8, 8), (std::vector<int>{0, 0, 0}));  // outside: the clear colour
    pixels->Release();
    data->Release();
    for (JBGfxHandle& h : keep) gfx->Delete(h.Resource());
    EXPECT_EQ(device->GetError(), (JGLEnum)JGL_ERROR_NONE);
    delete gfx;
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

}  // namespace
