// The Direct3D 10 backend against the recording device: what it asks of
// Direct3D for each engine command.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "d3d10/D3D10RecordingDevice.h"
#include "d3d10/D3DCompiler.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDX10BuiltinCode.h"
#include "jb-gfx/JBGfxDX10ShaderSources.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-stream/JBCopyOnWrite.h"

namespace {

// Compiles `text` for `profile`; `out` gets the code's text, or the errors'
// when it is refused.
HRESULT CompileKeepingText(const char* text, const char* profile, std::string& out) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    HRESULT r = D3DCompile(text, std::strlen(text), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code, &errors);
    ID3DBlob* kept = code ? code : errors;
    out = kept ? static_cast<const char*>(kept->GetBufferPointer()) : "";
    if (code) code->Release();
    if (errors) errors->Release();
    return r;
}

class Bytes : public JBSharedConstBuffer {
public:
    explicit Bytes(std::vector<uint8_t> bytes) : v(std::move(bytes)) {}
    const void* GetConstBuffer() override { return v.data(); }
    uint64_t GetSize() override { return v.size(); }
    std::vector<uint8_t> v;
};

class PixelListener : public JBGfxListener {
public:
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) override {
        const auto* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        uint64_t n = pixels.GetSharedBuffer() ? pixels.GetSharedBuffer()->length : 0;
        bytes.assign(p, p + n);
        calls++;
        lastUser = user;
    }
    std::vector<uint8_t> bytes;
    int calls = 0;
    uintptr_t lastUser = 0;
};

class DX10Test : public ::testing::Test {
protected:
    void SetUp() override {
        mContext = JBContextMgr::Create();
        rec = new D3D10RecordingDevice();
        device = JBGfxDeviceDX10::Affirm();
        device->SetD3DDevice(rec);
        device->CreateBufferPool();
        D3D10_TEXTURE2D_DESC d;
        d.Width = 100;
        d.Height = 100;
        d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        d.BindFlags = D3D10_BIND_RENDER_TARGET;
        rec->CreateTexture2D(&d, nullptr, &backBuffer);
        rec->CreateRenderTargetView(backBuffer, nullptr, &backView);
        device->SetDefaultFramebufferTarget(backView, backBuffer);
        device->SetDefaultFramebufferSize(100, 100);
        gfx.reset(static_cast<JBGfxImmediateDX10*>(device->CreateImmediate()));
        gfx->ResetState();
        rec->calls.clear();
    }
    void TearDown() override {
        // Records never delete their native objects: the owner does.
        for (JBGfxHandle& h : handles) gfx->Delete(h.Resource());
        handles.clear();
        gfx.reset();
        JBContextMgr::Delete(mContext);
        JBContextMgr::SetCurrent(nullptr);
        backView->Release();
        backBuffer->Release();
        rec->Release();
    }

    JBGfxResource& Keep(JBGfxHandle h) {
        handles.push_back(h);
        return handles.back().Resource();
    }
    template <class T>
    T* Obj(JBGfxResource& r) {
        return dynamic_cast<T*>(r.nativeObject);
    }
    JBGfxResource& Buffer(JGLEnum target, JGLEnum usage) {
        JBGfxBufferDesc d;
        d.target = target;
        d.usage = usage;
        return Keep(gfx->CreateBuffer(d));
    }
    JBGfxResource& Texture(uint32_t w, uint32_t h, JGLEnum format = JGL_PIXEL_FORMAT_RGBA, uint32_t rt = 0) {
        JBGfxTextureDesc d;
        d.width = w;
        d.height = h;
        d.internalFormat = format;
        d.renderTarget = rt;
        return Keep(gfx->CreateTexture(d));
    }
    // A linked program of a built-in kind with its attributes.
    JBGfxResource& Program(uint32_t kind) {
        std::string vs, ps;
        device->GetBuiltinShaderSource(kind, vs, ps);
        JBGfxShaderDesc vd, pd;
        vd.shaderType = JGL_SHADER_TYPE_VERTEX;
        pd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
        JBGfxResource& v = Keep(gfx->CreateShader(vd));
        JBGfxResource& p = Keep(gfx->CreateShader(pd));
        gfx->ShaderSource(v, vs.c_str(), vs.size());
        gfx->ShaderSource(p, ps.c_str(), ps.size());
        JBGfxResource& prog = Keep(gfx->CreateProgram(JBGfxProgramDesc()));
        gfx->AttachShaders(prog, v, p, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
        gfx->BindAttribLocation(prog, 0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
        gfx->BindAttribLocation(prog, 1, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
        gfx->BindAttribLocation(prog, 2, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
        gfx->LinkProgram(prog, true);
        return prog;
    }
    // Program, draw state and vertex array bound, ready to draw.
    JBGfxResource& ReadyToDraw() {
        JBGfxResource& prog = Program(0);
        JBGfxResource& state = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
        JBGfxResource& vao = Keep(gfx->CreateVertexArray(JBGfxVertexArrayDesc()));
        JBGfxResource& vbo = Buffer(JGL_BUFFER_TARGET_ARRAY, JGL_BUFFER_USAGE_STREAM_DRAW);
        Bytes quad(std::vector<uint8_t>(4 * 28, 0));
        gfx->BufferData(vbo, quad.v.size(), &quad, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        gfx->BindVertexArray(vao);
        gfx->BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo);
        gfx->VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 28, nullptr, 0);
        gfx->UseProgram(prog);
        gfx->SetDrawState(state);
        return state;
    }

    JBContext* mContext = nullptr;
    D3D10RecordingDevice* rec = nullptr;
    JBGfxDeviceDX10* device = nullptr;
    ID3D10Texture2D* backBuffer = nullptr;
    ID3D10RenderTargetView* backView = nullptr;
    std::unique_ptr<JBGfxImmediateDX10> gfx;
    std::vector<JBGfxHandle> handles;
};

// ---------------------------------------------------------------------------
// The device

TEST_F(DX10Test, DeviceAnswers) {
    EXPECT_STREQ(device->GetName(), "DX10");
    EXPECT_FALSE(device->SupportsClientArrays());
    EXPECT_EQ(device->GetCap(JGL_CAPS_MAX_TEXTURE_SIZE), 4096u);
    // 32 units can be recorded, 16 are reported and bound.
    EXPECT_EQ(device->GetCap(JGL_CAPS_MAX_TEXTURE_UNITS), 16u);
    EXPECT_EQ(device->GetCap(JGL_CAPS_MAX_TEXTURE_UNITS + 100), 0u);
    EXPECT_EQ(device->GetError(), JGL_ERROR_NONE);
    EXPECT_STREQ(device->GetString(JGL_STRING_VERSION), "NO IMPLEMENTATION");
    EXPECT_EQ(device->ToNativeEnum(JGL_PRIM_LINES), 0u);
    std::string s = "x";
    EXPECT_EQ(device->AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, s), "x");
    std::string v = "a", f = "b";
    device->GetBuiltinShaderSource(8, v, f);
    EXPECT_TRUE(v.empty() && f.empty());
}

// The backend's native numbers are Direct3D's: each blend factor has its
// D3D10_BLEND and back; nothing else has one.
TEST_F(DX10Test, BlendFactorsHaveTheirDirect3DNumbersBothWays) {
    const struct {
        JGLEnum factor;
        uint32_t native;
    } factors[] = {
        {JGL_BLEND_FACTOR_ZERO, 1},
        {JGL_BLEND_FACTOR_ONE, 2},
        {JGL_BLEND_FACTOR_SRC_COLOR, 3},
        {JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, 4},
        {JGL_BLEND_FACTOR_SRC_ALPHA, 5},
        {JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, 6},
        {JGL_BLEND_FACTOR_DST_ALPHA, 7},
        {JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, 8},
        {JGL_BLEND_FACTOR_DST_COLOR, 9},
        {JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR, 10},
        {JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE, 11},
    };
    for (const auto& f : factors) {
        EXPECT_EQ(device->ToNativeEnum(f.factor), f.native) << std::hex << f.factor;
        EXPECT_EQ(device->FromNativeEnum(f.native), f.factor) << f.native;
    }
    // OpenGL's numbers are not this backend's, nor are other members'.
    for (uint32_t native : {0u, 12u, 770u, 771u, 0x7000000Bu}) EXPECT_EQ(device->FromNativeEnum(native), 0u) << native;
    EXPECT_EQ(device->ToNativeEnum(JGL_BLEND_MODE_ADD), 0u);
    EXPECT_EQ(device->ToNativeEnum(JGL_PRIM_LINES), 0u);
}

TEST_F(DX10Test, EveryBuiltinSourceCompiles) {
    for (uint32_t kind = 0; kind < 8; ++kind) {
        std::string vs, ps;
        device->GetBuiltinShaderSource(kind, vs, ps);
        for (auto [text, profile] : {std::pair{vs, "vs_4_0"}, std::pair{ps, "ps_4_0"}}) {
            ID3DBlob* code = nullptr;
            ID3DBlob* errors = nullptr;
            HRESULT r =
                D3DCompile(text.data(), text.size(), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code, &errors);
            std::string log = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
            EXPECT_EQ(r, S_OK) << "kind " << kind << " " << profile << ": " << log;
            ASSERT_NE(code, nullptr);
            std::string glsl(static_cast<const char*>(code->GetBufferPointer()));
            EXPECT_EQ(glsl.rfind("#version 330", 0), 0u) << glsl;
            code->Release();
            if (errors) errors->Release();
        }
    }
}

// The code compiled when the engine was built is, source by source, what
// the compiler gives in the game's process, and covers every built-in
// source (the kinds' and the rectangle clear's) of both stages. Nothing in
// this program hands the table to the compiler, so these compiles are
// real ones.
TEST(DX10BuiltinCode, IsWhatTheCompilerGivesForEveryBuiltinSource) {
    size_t count = 0;
    const JBGfxDX10CompiledSource* rows = JBGfxDX10BuiltinCode(count);
    const std::vector<JBGfxDX10ShaderSource> sources = JBGfxDX10AllBuiltinSources();
    ASSERT_EQ(count, sources.size());
    for (const JBGfxDX10ShaderSource& source : sources) {
        const JBGfxDX10CompiledSource* row = nullptr;
        for (size_t i = 0; i < count; ++i)
            if (rows[i].vertex == source.vertex && std::strcmp(rows[i].hlsl, source.hlsl) == 0) row = &rows[i];
        ASSERT_NE(row, nullptr) << "no code for " << source.hlsl;
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        ASSERT_EQ(D3DCompile(source.hlsl, std::strlen(source.hlsl), nullptr, nullptr, nullptr, "main",
                             source.vertex ? "vs_4_0" : "ps_4_0", 0, 0, &code, &errors),
                  S_OK);
        EXPECT_EQ(std::string(static_cast<const char*>(code->GetBufferPointer())), row->code) << source.hlsl;
        code->Release();
        if (errors) errors->Release();
    }
    // The rectangle clear's sources are among them.
    for (bool vertex : {true, false}) {
        bool found = false;
        for (const JBGfxDX10ShaderSource& source : sources)
            found =
                found || (source.vertex == vertex && std::strcmp(source.hlsl, JBGfxDX10RectClearSource(vertex)) == 0);
        EXPECT_TRUE(found) << vertex;
    }
}

// Whether this process has a child process (the compile server) now.
bool DX10HasChildProcess() {
    int status = 0;
    return !(waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

// A known answer is the compile's answer for its source and stage alone.
// A start-up that names only sources with known answers forks the compile
// server all the same, at once: forked later, from a game whose other
// threads run, the child can inherit a lock one of them held (the
// allocator's) and wait on it for good. The first compile that needs the
// compiler goes through that server. The exit code names the first check
// that failed.
[[noreturn]] void DX10KnownAnswersRun() {
    const char* known = "float4 main ( float4 p : POSITION ) : SV_Position { return p * 0.125; }";
    D3DCompilerKnowAnswer(known, true, "code known ahead");
    const auto compile = CompileKeepingText;
    const char* vertex[] = {known, nullptr};
    if (DX10HasChildProcess()) std::exit(2);
    D3DCompilerPrepare(vertex, nullptr);
    if (!DX10HasChildProcess()) std::exit(3);
    std::string text;
    if (compile(known, "vs_4_0", text) != S_OK || text != "code known ahead") std::exit(4);
    // The same text as a pixel shader has no known answer: it is compiled,
    // through the server, whose children are not this process's.
    rusage before = {}, after = {};
    getrusage(RUSAGE_CHILDREN, &before);
    if (compile(known, "ps_4_0", text) == S_OK && text == "code known ahead") std::exit(5);
    if (compile("float4 main ( ) : SV_Target { return float4(0.25, 0, 0, 1); }", "ps_4_0", text) != S_OK ||
        text.find("0.25") == std::string::npos)
        std::exit(6);
    getrusage(RUSAGE_CHILDREN, &after);
    if (after.ru_minflt + after.ru_majflt != before.ru_minflt + before.ru_majflt) std::exit(7);
    std::exit(0);
}

// In a fresh process of its own: the server is started once a process.
TEST(DX10KnownAnswers, AnswerTheirSourceAndTheServerIsForkedAtThePrepare) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DX10KnownAnswersRun(), testing::ExitedWithCode(0), "");
}

// A source compiled again (either stage, compiled or refused) is answered
// without another compiler process: the children's resource use stays put.
TEST_F(DX10Test, ASourceCompiledAgainStartsNoCompilerProcess) {
    const char* vs = "float4 main ( float4 p : POSITION ) : SV_Position { return p * 0.25; }";
    const char* broken = "float4 main ( float4 p : POSITION ) : SV_Position { return notDeclaredHere; }";
    const auto compile = CompileKeepingText;
    auto childrenRun = [] {
        rusage use = {};
        getrusage(RUSAGE_CHILDREN, &use);
        return use.ru_minflt + use.ru_majflt;
    };
    std::string first, again, refused, refusedAgain;
    ASSERT_EQ(compile(vs, "vs_4_0", first), S_OK);
    ASSERT_TRUE(FAILED(compile(broken, "vs_4_0", refused)));
    const long before = childrenRun();
    EXPECT_EQ(compile(vs, "vs_4_0", again), S_OK);
    EXPECT_TRUE(FAILED(compile(broken, "vs_4_0", refusedAgain)));
    EXPECT_EQ(childrenRun(), before);
    EXPECT_EQ(again, first);
    EXPECT_EQ(refusedAgain, refused);
    EXPECT_NE(refused.find("notDeclaredHere"), std::string::npos);
    // The same text as the other stage is a compile of its own.
    std::string asPixel;
    compile(vs, "ps_4_0", asPixel);
    EXPECT_GT(childrenRun(), before);
}

// After the early start the compiles run in the compile server's own
// children (this process's children's use stays put); a source that
// crashes the compiler is that source's error, and the server goes on.
TEST_F(DX10Test, CompilesRunThroughTheServerStartedEarly) {
    auto childrenRun = [] {
        rusage use = {};
        getrusage(RUSAGE_CHILDREN, &use);
        return use.ru_minflt + use.ru_majflt;
    };
    const auto compile = CompileKeepingText;
    D3DCompilerPrepare();
    const long before = childrenRun();
    std::string text;
    EXPECT_EQ(compile("float4 main ( float4 p : POSITION ) : SV_Position { return p * 0.5; }", "vs_4_0", text), S_OK);
    EXPECT_EQ(text.rfind("#version 330", 0), 0u) << text;
    EXPECT_TRUE(FAILED(compile("in", "ps_4_0", text)));
    EXPECT_NE(text.find("the compiler crashed"), std::string::npos) << text;
    EXPECT_EQ(compile("float4 main ( ) : SV_Target { return float4(0.5, 0, 0, 1); }", "ps_4_0", text), S_OK) << text;
    EXPECT_NE(text.find("0.5"), std::string::npos) << text;
    EXPECT_EQ(childrenRun(), before);
}

TEST_F(DX10Test, BrokenSourceReportsTheCompilersMessage) {
    const char* broken = "float4 main ( float4 p : POSITION ) : SV_Position { return undefinedThing; }";
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    EXPECT_TRUE(FAILED(
        D3DCompile(broken, std::strlen(broken), nullptr, nullptr, nullptr, "main", "vs_4_0", 0, 0, &code, &errors)));
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("undefinedThing"),
              std::string::npos);
    errors->Release();

    // Through the command interface: the link fails, the error scope says so.
    JBGfxShaderDesc vd, pd;
    vd.shaderType = JGL_SHADER_TYPE_VERTEX;
    pd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    JBGfxResource& v = Keep(gfx->CreateShader(vd));
    JBGfxResource& p = Keep(gfx->CreateShader(pd));
    gfx->ShaderSource(v, broken, std::strlen(broken));
    std::string vs, ps;
    device->GetBuiltinShaderSource(5, vs, ps);
    gfx->ShaderSource(p, ps.c_str(), ps.size());
    JBGfxResource& prog = Keep(gfx->CreateProgram(JBGfxProgramDesc()));
    gfx->AttachShaders(prog, v, p, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    gfx->BeginErrorScope();
    testing::internal::CaptureStdout();
    gfx->LinkProgram(prog, false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(gfx->ErrorScopeFailed());
    EXPECT_EQ(out.rfind("Failed compile shader: the vertex shader\n", 0), 0u) << out;
    EXPECT_EQ(Obj<JBDX10ShaderProgram>(prog)->status, JBDX10_PROGRAM_FAILED);
    EXPECT_EQ(rec->Count("CreateVertexShader"), 0u);
    EXPECT_EQ(rec->Count("CreatePixelShader"), 1u);
}

TEST_F(DX10Test, ProgramWithoutPixelShaderIsNotLinkedAndDoesNotDraw) {
    std::string vs, ps;
    device->GetBuiltinShaderSource(5, vs, ps);
    JBGfxShaderDesc vd;
    JBGfxResource& v = Keep(gfx->CreateShader(vd));
    gfx->ShaderSource(v, vs.c_str(), vs.size());
    JBGfxResource& prog = Keep(gfx->CreateProgram(JBGfxProgramDesc()));
    gfx->AttachShaders(prog, v, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    gfx->BeginErrorScope();
    gfx->LinkProgram(prog, false);
    EXPECT_TRUE(gfx->ErrorScopeFailed());
    JBGfxResource& state = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
    gfx->UseProgram(prog);
    gfx->SetDrawState(state);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Count("Draw"), 0u);
    EXPECT_FALSE(gfx->GetLastApplyResult());
}

// A game's shader may name a semantic index or a register of any number of
// digits. The compiler takes it; reading its code back (the signatures the
// link matches, the constant buffers) refuses a number past the range, so the
// program fails to link with a message instead of the reader throwing out of
// the program. Within the range the same shaders link.
TEST_F(DX10Test, ASemanticIndexPastTheRangeFailsTheLinkWithAMessage) {
    const std::string digits(100, '2');
    auto vertexWith = [](const std::string& semantic) {
        return "struct O { float4 c : " + semantic +
               "; float4 p : SV_Position; };\n"
               "O main(float4 p : POSITION) { O o; o.c = p; o.p = p; return o; }\n";
    };
    auto pixelWith = [](const std::string& semantic) {
        return "float4 main(float4 c : " + semantic + ") : SV_Target { return c; }\n";
    };
    struct Case {
        const char* name;
        std::string vertex, pixel;
        bool vertexReads, pixelReads;  // whether reflection reads each back
    };
    const Case cases[] = {
        {"an index that fits", vertexWith("TEXCOORD7"), pixelWith("TEXCOORD7"), true, true},
        {"a vertex output's index of 100 digits", vertexWith("TEXCOORD" + digits), pixelWith("TEXCOORD0"), false, true},
        {"a pixel input's index of 100 digits", vertexWith("TEXCOORD0"), pixelWith("TEXCOORD" + digits), true, false},
        {"an index of 2^32", vertexWith("TEXCOORD4294967296"), pixelWith("TEXCOORD4294967296"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const struct {
            const std::string& text;
            const char* profile;
            bool reads;
        } stages[] = {{c.vertex, "vs_4_0", c.vertexReads}, {c.pixel, "ps_4_0", c.pixelReads}};
        for (const auto& stage : stages) {
            ID3DBlob* code = nullptr;
            ID3DBlob* errors = nullptr;
            D3DCompile(stage.text.data(), stage.text.size(), nullptr, nullptr, nullptr, "main", stage.profile, 0, 0,
                       &code, &errors);
            ASSERT_NE(code, nullptr) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            ID3D10ShaderReflection* reflection = nullptr;
            EXPECT_EQ(SUCCEEDED(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection)),
                      stage.reads);
            if (reflection) reflection->Release();
            code->Release();
            if (errors) errors->Release();
        }
        const bool links = c.vertexReads && c.pixelReads;
        JBGfxShaderDesc vd, pd;
        vd.shaderType = JGL_SHADER_TYPE_VERTEX;
        pd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
        JBGfxResource& v = Keep(gfx->CreateShader(vd));
        JBGfxResource& p = Keep(gfx->CreateShader(pd));
        gfx->ShaderSource(v, c.vertex.c_str(), c.vertex.size());
        gfx->ShaderSource(p, c.pixel.c_str(), c.pixel.size());
        JBGfxResource& prog = Keep(gfx->CreateProgram(JBGfxProgramDesc()));
        gfx->AttachShaders(prog, v, p, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
        gfx->BeginErrorScope();
        testing::internal::CaptureStdout();
        gfx->LinkProgram(prog, false);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gfx->ErrorScopeFailed(), !links) << said;
        EXPECT_EQ(Obj<JBDX10ShaderProgram>(prog)->status, links ? JBDX10_PROGRAM_LINKED : JBDX10_PROGRAM_FAILED);
        EXPECT_EQ(said.find("Failed link program: a semantic index or register of the shaders is out of range") !=
                      std::string::npos,
                  !links)
            << said;
    }
}

// ---------------------------------------------------------------------------
// Objects and textures

TEST_F(DX10Test, AllocateNamesObjectsInOrderAndDeleteResets) {
    JBGfxResource& a = Buffer(JGL_BUFFER_TARGET_ARRAY, JGL_BUFFER_USAGE_STATIC_DRAW);
    JBGfxResource& b = Keep(gfx->CreateVertexArray(JBGfxVertexArrayDesc()));
    EXPECT_EQ(b.nativeName, a.nativeName + 1);
    EXPECT_EQ(a.status, JBGFX_STATUS_ALLOCATED);
    EXPECT_NE(Obj<JBDX10Buffer>(a), nullptr);
    gfx->Delete(a);
    EXPECT_EQ(a.type, JBGFX_RESOURCE_NONE);
    EXPECT_EQ(a.status, JBGFX_STATUS_EMPTY);
    EXPECT_EQ(a.nativeObject, nullptr);
}

// Every drawn prop makes a resource state beside its draw state: the
// unnamed ones share one object (each record holding a reference, so that
// deleting one leaves the others theirs), a named one keeps its own. A
// state made from an empty descriptor keeps no copy of it.
TEST_F(DX10Test, UnnamedResourceStatesShareOneObject) {
    JBGfxResource& a = Keep(gfx->CreateResourceState(JBGfxStateDesc()));
    JBGfxResource& b = Keep(gfx->CreateResourceState(JBGfxStateDesc()));
    JBGfxStateDesc named;
    named.name = "shadow pass";
    JBGfxResource& c = Keep(gfx->CreateResourceState(named));
    ASSERT_NE(Obj<JBDX10ResourceState>(a), nullptr);
    EXPECT_EQ(Obj<JBDX10ResourceState>(a), Obj<JBDX10ResourceState>(b));
    ASSERT_NE(Obj<JBDX10ResourceState>(c), nullptr);
    EXPECT_NE(Obj<JBDX10ResourceState>(c), Obj<JBDX10ResourceState>(a));
    EXPECT_EQ(Obj<JBDX10ResourceState>(c)->debugName, "shadow pass");
    EXPECT_EQ(a.descriptor, nullptr);
    ASSERT_NE(c.descriptor, nullptr);
    EXPECT_EQ(c.descriptor->name, "shadow pass");
    EXPECT_NE(a.nativeName, b.nativeName);
    JBDX10ResourceState* shared = Obj<JBDX10ResourceState>(b);
    gfx->Delete(a);
    EXPECT_EQ(a.nativeObject, nullptr);
    ASSERT_EQ(Obj<JBDX10ResourceState>(b), shared);
    EXPECT_TRUE(gfx->SetResourceState(b));
    EXPECT_GE(shared->GetRefCount(), 2);  // b's and the interface's
    JBGfxResource& d = Keep(gfx->CreateResourceState(JBGfxStateDesc()));
    EXPECT_EQ(Obj<JBDX10ResourceState>(d), shared);
    // Draw states made from an empty descriptor keep none either.
    EXPECT_EQ(Keep(gfx->CreateDrawState(JBGfxStateDesc())).descriptor, nullptr);
}

TEST_F(DX10Test, EmptyTextureHandleBindsTheOpaqueBlueTexel) {
    gfx->BindTexture(JBGfxResource::EMPTY);
    JBDX10Texture* bound = gfx->GetTextureUnit(0);
    ASSERT_EQ(bound, gfx->GetDefaultTexture());
    auto* texels = dynamic_cast<D3D10RecordingTexture*>(bound->texture);
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels->mDesc.Width, 1u);
    EXPECT_EQ(texels->Texel(0, 0), 0xFFFF0000u);  // R 0, G 0, B 255, A 255
}

TEST_F(DX10Test, TextureCreationFollowsTheDescriptor) {
    struct Case {
        JGLEnum minFilter, magFilter, wrapS, format;
        uint32_t filter, address, dxgi;
    } cases[] = {
        {JGL_SAMPLE_LINEAR, JGL_SAMPLE_LINEAR, JGL_WRAP_MODE_REPEAT, JGL_PIXEL_FORMAT_RGB, 0x15, 1, 28},
        {JGL_SAMPLE_LINEAR_MIPMAP_LINEAR, JGL_SAMPLE_NEAREST, JGL_WRAP_MODE_CLAMP, JGL_PIXEL_FORMAT_BGRA, 0x11, 3, 87},
        {JGL_SAMPLE_LINEAR_MIPMAP_NEAREST, JGL_SAMPLE_LINEAR, 0, JGL_PIXEL_FORMAT_RGBA16F, 0x14, 3, 10},
        {JGL_SAMPLE_LINEAR_MIPMAP_NEAREST, JGL_SAMPLE_NEAREST, 0, JGL_PIXEL_FORMAT_RGBA32F, 0x10, 3, 2},
        {JGL_SAMPLE_NEAREST, JGL_SAMPLE_LINEAR, 0, JGL_PIXEL_FORMAT_DEPTH24_STENCIL8, 0x04, 3, 45},
        {JGL_SAMPLE_NEAREST_MIPMAP_NEAREST, JGL_SAMPLE_NEAREST, 0, JGL_PIXEL_FORMAT_STENCIL_INDEX8, 0x00, 3, 62},
        {JGL_SAMPLE_NEAREST_MIPMAP_LINEAR, JGL_SAMPLE_LINEAR, 0, JGL_PIXEL_FORMAT_ALPHA, 0x05, 3, 61},
        {JGL_SAMPLE_NEAREST_MIPMAP_LINEAR, JGL_SAMPLE_NEAREST, 0, JGL_PIXEL_FORMAT_RGB8, 0x01, 3, 28},
        {JGL_SAMPLE_NEAREST, JGL_SAMPLE_LINEAR_MIPMAP_LINEAR, 0, JGL_PIXEL_FORMAT_RGBA8, 0x11, 3, 28},
        // No three-channel float formats in Direct3D 10: the four-channel ones.
        {JGL_SAMPLE_NEAREST, JGL_SAMPLE_NEAREST, 0, JGL_PIXEL_FORMAT_RGB16F, 0x00, 3, 10},
        {JGL_SAMPLE_NEAREST, JGL_SAMPLE_NEAREST, 0, JGL_PIXEL_FORMAT_RGB32F, 0x00, 3, 2},
    };
    for (const Case& c : cases) {
        rec->calls.clear();
        JBGfxTextureDesc d;
        d.width = 4;
        d.height = 2;
        d.minFilter = c.minFilter;
        d.magFilter = c.magFilter;
        d.wrapS = c.wrapS;
        d.internalFormat = c.format;
        Keep(gfx->CreateTexture(d));
        const D3D10Call* sampler = rec->Last("CreateSamplerState");
        const D3D10Call* texture = rec->Last("CreateTexture2D");
        ASSERT_TRUE(sampler && texture);
        EXPECT_EQ(sampler->values[0], c.filter) << c.format;
        EXPECT_EQ(sampler->values[1], c.address);
        EXPECT_EQ(sampler->values[2], 3);
        EXPECT_EQ(texture->values[2], c.dxgi) << c.format;
        EXPECT_EQ(texture->values[4], D3D10_BIND_SHADER_RESOURCE);
        EXPECT_EQ(rec->Count("CreateShaderResourceView"), 1u);
        EXPECT_EQ(rec->Count("CreateRenderTargetView"), 0u);
    }
    rec->calls.clear();
    JBGfxResource& target = Texture(8, 8, JGL_PIXEL_FORMAT_RGBA, 1);
    EXPECT_EQ(rec->Last("CreateTexture2D")->values[4], D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET);
    EXPECT_TRUE(Obj<JBDX10Texture>(target)->renderTarget);
    EXPECT_EQ(Obj<JBDX10Texture>(target)->stageFlags, 5u);
}

TEST_F(DX10Test, RenderbuffersAreDepthStencilOrColourTargets) {
    JBGfxRenderbufferDesc d;
    d.width = 16;
    d.height = 8;
    d.usage = JGL_RENDERBUFFER_DEPTH_STENCIL;
    d.internalFormat = JGL_PIXEL_FORMAT_DEPTH24_STENCIL8;
    JBGfxResource& depth = Keep(gfx->CreateRenderbuffer(d));
    EXPECT_EQ(rec->Last("CreateTexture2D")->values[4], D3D10_BIND_DEPTH_STENCIL);
    EXPECT_NE(Obj<JBDX10Texture>(depth)->depthStencilView, nullptr);
    EXPECT_EQ(Obj<JBDX10Texture>(depth)->stageFlags, 0u);
    d.usage = JGL_RENDERBUFFER_COLOR;
    d.internalFormat = JGL_PIXEL_FORMAT_RGBA;
    JBGfxResource& colour = Keep(gfx->CreateRenderbuffer(d));
    EXPECT_EQ(rec->Last("CreateTexture2D")->values[4], D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET);
    EXPECT_NE(Obj<JBDX10Texture>(colour)->renderTargetView, nullptr);
    EXPECT_NE(Obj<JBDX10Texture>(colour)->shaderResourceView, nullptr);
    EXPECT_EQ(Obj<JBDX10Texture>(colour)->depthStencilView, nullptr);
}

TEST_F(DX10Test, RgbUploadIsExpandedToOpaqueRgba) {
    JBGfxResource& t = Texture(2, 1, JGL_PIXEL_FORMAT_RGB);
    Bytes rgb({1, 2, 3, 4, 5, 6});
    gfx->AllocateTexture(t, &rgb, JGL_PIXEL_FORMAT_RGB, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
    auto* texels = dynamic_cast<D3D10RecordingTexture*>(Obj<JBDX10Texture>(t)->texture);
    EXPECT_EQ(texels->Texel(0, 0), 0xFF030201u);
    EXPECT_EQ(texels->Texel(1, 0), 0xFF060504u);
    const D3D10Call* up = rec->Last("UpdateSubresource");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->values, (std::vector<int64_t>{0, 0, 0, 2, 1, 1, 8}));  // box and row pitch 2 × 4
}

TEST_F(DX10Test, SubImageUploadsOnlyLevelZeroIntoUnitZero) {
    JBGfxResource& t = Texture(4, 4);
    gfx->ActiveTexture(0);
    gfx->BindTexture(t);
    Bytes px(std::vector<uint8_t>(2 * 2 * 4, 0x7F));
    rec->calls.clear();
    gfx->TexSubImage2D(1, 0, 0, 2, 2, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, &px);
    EXPECT_EQ(rec->Count("UpdateSubresource"), 0u);
    gfx->TexSubImage2D(0, 1, 2, 2, 2, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, &px);
    ASSERT_EQ(rec->Count("UpdateSubresource"), 1u);
    EXPECT_EQ(rec->Last("UpdateSubresource")->values, (std::vector<int64_t>{1, 2, 0, 3, 4, 1, 8}));
    auto* texels = dynamic_cast<D3D10RecordingTexture*>(Obj<JBDX10Texture>(t)->texture);
    EXPECT_EQ(texels->Texel(2, 3), 0x7F7F7F7Fu);
    EXPECT_EQ(texels->Texel(0, 0), 0u);
    // Formats other than RGB, RGBA, RGBA8 and BGRA are not uploaded.
    gfx->TexSubImage2D(0, 0, 0, 2, 2, JGL_PIXEL_FORMAT_ALPHA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, &px);
    EXPECT_EQ(rec->Count("UpdateSubresource"), 1u);
    // Nor a rectangle outside the texture, nor more than the data holds.
    gfx->TexSubImage2D(0, 3, 3, 2, 2, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, &px);
    gfx->TexSubImage2D(0, 0, 0, 4, 4, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, &px);
    EXPECT_EQ(rec->Count("UpdateSubresource"), 1u);
}

TEST_F(DX10Test, DeletingABoundTextureUnbindsIt) {
    JBGfxResource& t = Texture(2, 2);
    gfx->BindTexture(t);
    EXPECT_NE(gfx->GetTextureUnit(0), nullptr);
    gfx->Delete(t);
    EXPECT_EQ(gfx->GetTextureUnit(0), nullptr);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);  // must not reach the deleted texture
    EXPECT_EQ(rec->Count("PSSetShaderResources"), 0u);
}

// ---------------------------------------------------------------------------
// Buffers and rings

// A streamed vertex or index stream keeps one dynamic buffer of its own,
// grown in powers of two to its largest reservation and kept through
// smaller ones, whatever the frame: its storage does not grow with what a
// frame streams.
TEST_F(DX10Test, StreamedDataKeepsOneBufferGrownToTheLargestReservation) {
    struct Case {
        JGLEnum target;
        int64_t bind;
    } cases[] = {{JGL_BUFFER_TARGET_ARRAY, D3D10_BIND_VERTEX_BUFFER},
                 {JGL_BUFFER_TARGET_ELEMENT_ARRAY, D3D10_BIND_INDEX_BUFFER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        rec->calls.clear();
        JBGfxResource& a = Buffer(c.target, JGL_BUFFER_USAGE_STREAM_DRAW);
        JBGfxResource& b = Buffer(c.target, JGL_BUFFER_USAGE_STREAM_DRAW);
        Bytes data(std::vector<uint8_t>(1000, 0xAB));
        gfx->BufferData(a, 100, &data, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        gfx->BufferData(b, 100, &data, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        JBDX10Buffer* da = Obj<JBDX10Buffer>(a);
        JBDX10Buffer* db = Obj<JBDX10Buffer>(b);
        ASSERT_NE(da->buffer, nullptr);
        EXPECT_NE(da->buffer, db->buffer);
        EXPECT_EQ(da->offset, 0u);
        EXPECT_EQ(rec->Last("CreateBuffer")->values,
                  (std::vector<int64_t>{256, D3D10_USAGE_DYNAMIC, c.bind, D3D10_CPU_ACCESS_WRITE}));
        ID3D10Buffer* first = da->buffer;
        // Reservations that fit, in this frame and later ones, keep it.
        for (uint64_t size : {256u, 20u, 256u}) {
            gfx->BufferData(a, size, &data, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
            device->EndFrame();
            EXPECT_EQ(da->buffer, first);
            EXPECT_EQ(da->size, size);
        }
        EXPECT_EQ(rec->Count("CreateBuffer"), 2u);
        // A larger one remakes it at the next power of two.
        gfx->BufferData(a, 257, &data, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        EXPECT_EQ(rec->Last("CreateBuffer")->values[0], 512);
        auto* d3d = dynamic_cast<D3D10RecordingBuffer*>(da->buffer);
        ASSERT_NE(d3d, nullptr);
        EXPECT_EQ(d3d->bytes[256], 0xAB);
        EXPECT_EQ(d3d->bytes[257], 0);
        // A sub-write lands at its offset; one past the reserved range is
        // dropped rather than write where the reservation ends.
        Bytes two({1, 2});
        gfx->BufferSubData(a, 10, 2, &two, 0);
        EXPECT_EQ(d3d->bytes[10], 1);
        EXPECT_EQ(d3d->bytes[11], 2);
        gfx->BufferSubData(a, 256, 2, &two, 0);
        EXPECT_EQ(d3d->bytes[256], 0xAB);
        EXPECT_EQ(d3d->bytes[257], 0);
    }
}

// Streamed data is mapped, never sent with UpdateSubresource: the first
// write after a reservation discards the buffer (queued draws keep the old
// storage), the others go beside it, as does a write without a new
// reservation (which keeps what the buffer holds).
TEST_F(DX10Test, StreamedWritesMapDiscardFirstThenWithoutOverwrite) {
    struct Case {
        JGLEnum target;
        uint64_t size;
    } cases[] = {{JGL_BUFFER_TARGET_ARRAY, 112}, {JGL_BUFFER_TARGET_ELEMENT_ARRAY, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Bytes data(std::vector<uint8_t>(c.size, 0x5A));
        Bytes half(std::vector<uint8_t>(c.size / 2, 0x11));
        JBGfxResource& b = Buffer(c.target, JGL_BUFFER_USAGE_STREAM_DRAW);
        std::vector<D3D10_MAP> maps;
        auto mapped = [&]() {
            auto* d3d = dynamic_cast<D3D10RecordingBuffer*>(Obj<JBDX10Buffer>(b)->buffer);
            ASSERT_NE(d3d, nullptr);
            EXPECT_FALSE(d3d->mapped);
            maps.push_back(d3d->lastMap);
        };
        gfx->BufferData(b, c.size, &data, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        mapped();
        gfx->BufferSubData(b, 0, half.v.size(), &half, 0);
        mapped();
        device->EndFrame();
        gfx->BufferSubData(b, half.v.size(), half.v.size(), &half, 0);  // a new frame alone discards nothing
        mapped();
        gfx->BufferData(b, c.size, nullptr, 0, JGL_BUFFER_USAGE_STREAM_DRAW);  // reserved, not written
        gfx->BufferSubData(b, 0, half.v.size(), &half, 0);
        mapped();
        gfx->BufferSubData(b, half.v.size(), half.v.size(), &half, 0);
        mapped();
        EXPECT_EQ(rec->Count("UpdateSubresource"), 0u);
        EXPECT_EQ(maps, (std::vector<D3D10_MAP>{D3D10_MAP_WRITE_DISCARD, D3D10_MAP_WRITE_NO_OVERWRITE,
                                                D3D10_MAP_WRITE_NO_OVERWRITE, D3D10_MAP_WRITE_DISCARD,
                                                D3D10_MAP_WRITE_NO_OVERWRITE}));
        // A buffer of its own is written once, with UpdateSubresource.
        JBGfxResource& own = Buffer(c.target, JGL_BUFFER_USAGE_STATIC_DRAW);
        gfx->BufferData(own, c.size, &data, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
        EXPECT_EQ(rec->Count("UpdateSubresource"), 1u);
        rec->calls.clear();
    }
}

TEST_F(DX10Test, UniformReservationsTakeWholeBuffersOfTheirSizeClass) {
    struct Case {
        uint64_t size, buffer;
    } cases[] = {{1, 256}, {256, 256}, {257, 512}, {70000, 131072}, {16u << 20, 16u << 20}};
    std::vector<ID3D10Buffer*> seen;
    for (const Case& c : cases) {
        JBGfxResource& u = Buffer(JGL_BUFFER_TARGET_UNIFORM, JGL_BUFFER_USAGE_STREAM_DRAW);
        gfx->BufferData(u, c.size, nullptr, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        const D3D10Call* made = rec->Last("CreateBuffer");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->values, (std::vector<int64_t>{static_cast<int64_t>(c.buffer), D3D10_USAGE_DYNAMIC,
                                                      D3D10_BIND_CONSTANT_BUFFER, D3D10_CPU_ACCESS_WRITE}))
            << c.size;
        EXPECT_EQ(Obj<JBDX10Buffer>(u)->offset, 0u);
        for (ID3D10Buffer* b : seen) EXPECT_NE(b, Obj<JBDX10Buffer>(u)->buffer);
        seen.push_back(Obj<JBDX10Buffer>(u)->buffer);
    }
    EXPECT_EQ(JBDX10SizeClass(16u << 20), 16u);
    EXPECT_EQ(JBDX10SizeClass((16u << 20) + 1), 17u);
    EXPECT_EQ(device->GetUniformPool()->Allocate(rec, (16u << 20) + 1), nullptr);
}

TEST_F(DX10Test, UniformWritesMapWithDiscard) {
    JBGfxResource& u = Buffer(JGL_BUFFER_TARGET_UNIFORM, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    Bytes data({9, 8, 7, 6});
    gfx->BufferData(u, 64, &data, 0, JGL_BUFFER_USAGE_DYNAMIC_DRAW);  // less data than size: reserve only
    gfx->BufferSubData(u, 4, 4, &data, 0);
    JBDX10Buffer* b = Obj<JBDX10Buffer>(u);
    auto* d3d = dynamic_cast<D3D10RecordingBuffer*>(b->buffer);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->mDesc.ByteWidth, 64u);
    EXPECT_EQ(d3d->lastMap, D3D10_MAP_WRITE_DISCARD);
    EXPECT_FALSE(d3d->mapped);
    EXPECT_EQ(b->mappedOffset, 4u);
    EXPECT_EQ(b->mappedLength, 4u);
    EXPECT_EQ(d3d->bytes[4], 9);
    EXPECT_EQ(d3d->bytes[7], 6);
    EXPECT_EQ(rec->Count("UpdateSubresource"), 0u);
}

TEST_F(DX10Test, DedicatedBuffersAreRemadeAtEachReservation) {
    JBGfxResource& v = Buffer(JGL_BUFFER_TARGET_ELEMENT_ARRAY, JGL_BUFFER_USAGE_STATIC_DRAW);
    gfx->BufferData(v, 12, nullptr, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    gfx->BufferData(v, 0, nullptr, 0, JGL_BUFFER_USAGE_STATIC_DRAW);  // nothing for size 0
    gfx->BufferData(v, 24, nullptr, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    auto made = rec->Calls("CreateBuffer");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->values, (std::vector<int64_t>{12, D3D10_USAGE_DEFAULT, D3D10_BIND_INDEX_BUFFER, 0}));
    EXPECT_EQ(made[1]->values[0], 24);
    EXPECT_EQ(Obj<JBDX10Buffer>(v)->size, 24u);
}

// ---------------------------------------------------------------------------
// Clears, frame buffers, viewport and scissor

TEST_F(DX10Test, ClearsReachTheBoundFramebuffer) {
    JBGfxFramebufferDesc fd;
    fd.width = 32;
    fd.height = 16;
    JBGfxResource& fb = Keep(gfx->CreateFramebuffer(fd));
    JBGfxResource& colour = Texture(32, 16, JGL_PIXEL_FORMAT_RGBA, 1);
    JBGfxRenderbufferDesc rd;
    rd.usage = JGL_RENDERBUFFER_DEPTH_STENCIL;
    rd.width = 32;
    rd.height = 16;
    rd.internalFormat = JGL_PIXEL_FORMAT_DEPTH24_STENCIL8;
    JBGfxResource& depth = Keep(gfx->CreateRenderbuffer(rd));
    gfx->FramebufferTexture2D(fb, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0, colour, 0);
    gfx->FramebufferRenderbuffer(fb, JGL_FRAMEBUFFER_ATTACHMENT_DEPTH_STENCIL, depth);
    gfx->ClearColor(0.25f, 0.5f, 0.75f, 1.0f);

    struct Case {
        uint32_t mask;
        size_t colourClears;
        std::vector<int64_t> depthFlags;
    } cases[] = {{2, 0, {D3D10_CLEAR_DEPTH}},
                 {4, 0, {D3D10_CLEAR_STENCIL}},
                 {7, 1, {D3D10_CLEAR_DEPTH, D3D10_CLEAR_STENCIL}},
                 {1, 1, {}}};
    for (const Case& c : cases) {
        gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
        gfx->Clear(0);
        rec->calls.clear();
        gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, fb);
        gfx->Clear(c.mask);
        const D3D10Call* bind = rec->Last("OMSetRenderTargets");
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->objects[0], Obj<JBDX10Texture>(colour)->renderTargetView);
        EXPECT_EQ(bind->objects[1], Obj<JBDX10Texture>(depth)->depthStencilView);
        auto clears = rec->Calls("ClearRenderTargetView");
        ASSERT_EQ(clears.size(), c.colourClears) << c.mask;
        if (!clears.empty()) {
            EXPECT_EQ(clears[0]->values, (std::vector<int64_t>{250, 500, 750, 1000}));
        }
        auto depthClears = rec->Calls("ClearDepthStencilView");
        ASSERT_EQ(depthClears.size(), c.depthFlags.size()) << c.mask;
        for (size_t i = 0; i < depthClears.size(); ++i) {
            EXPECT_EQ(depthClears[i]->values[0], c.depthFlags[i]);
            if (c.depthFlags[i] == D3D10_CLEAR_DEPTH) {
                EXPECT_EQ(depthClears[i]->values[1], 1000);  // depth 1.0
            }
            if (c.depthFlags[i] == D3D10_CLEAR_STENCIL) {
                EXPECT_EQ(depthClears[i]->values[2], 0);
            }
        }
        EXPECT_EQ(gfx->GetDirtyFlags() & 0x610u, 0x610u);
    }

    // A clear with the target bound already clears that target at once (it
    // used to wait for the next bind, and so cleared whatever target came
    // next, or nothing).
    rec->calls.clear();
    gfx->Clear(JBGFX_CLEAR_COLOR);
    auto now = rec->Calls("ClearRenderTargetView");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->objects[0], Obj<JBDX10Texture>(colour)->renderTargetView);
    EXPECT_EQ(rec->Count("OMSetRenderTargets"), 0u);
    gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
    // Binding again what is current changes nothing.
    gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
    device->EndFrame();
    EXPECT_EQ(rec->Count("ClearRenderTargetView"), 1u);
    EXPECT_EQ(rec->Last("OMSetRenderTargets")->values[0], 1);  // the default target binds one view
    // Two clears of the bound window in a row: both reach it.
    rec->calls.clear();
    gfx->Clear(JBGFX_CLEAR_COLOR);
    gfx->ClearColor(0, 1, 0, 1);
    gfx->Clear(JBGFX_CLEAR_COLOR);
    auto twice = rec->Calls("ClearRenderTargetView");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[1]->objects[0], backView);
    EXPECT_EQ(twice[1]->values, (std::vector<int64_t>{0, 1000, 0, 1000}));
}

TEST_F(DX10Test, ScissorIsFlippedAndClampedToTheTarget) {
    struct Case {
        bool enable;
        int32_t x, y, w, h;
        std::vector<int64_t> rect;  // left, top, right, bottom
    } cases[] = {
        {false, 10, 20, 30, 40, {0, 0, 100, 100}},  // never enabled: the whole target
        {true, 10, 20, 30, 40, {10, 40, 40, 80}},  {true, -10, -20, 50, 50, {0, 70, 40, 100}},
        {true, 90, 90, 50, 50, {90, 0, 100, 10}},  {true, 150, 150, 10, 10, {100, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        if (c.enable) gfx->Enable(JGL_PIPELINE_SCISSOR);
        gfx->Scissor(c.x, c.y, c.w, c.h);
        rec->calls.clear();
        gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
        const D3D10Call* r = rec->Last("RSSetScissorRects");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::vector<int64_t>(r->values.begin() + 1, r->values.end()), c.rect) << c.x << "," << c.y;
    }
    EXPECT_TRUE(gfx->GetRasterizerDesc().ScissorEnable);
    gfx->Disable(JGL_PIPELINE_SCISSOR);
    EXPECT_FALSE(gfx->GetRasterizerDesc().ScissorEnable);
    EXPECT_TRUE(gfx->GetDirtyFlags() & JBDX10_DIRTY_SCISSOR);
}

// The viewport comes in with a bottom-left origin, as the scissor box does,
// and is flipped against the bound target's height; until one is set (and
// again after a reset) it is the whole target.
TEST_F(DX10Test, ViewportIsFlippedLikeTheScissorBoxAndWholeUntilSet) {
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    const D3D10Call* first = rec->Last("RSSetViewports");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->values, (std::vector<int64_t>{1, 0, 0, 100, 100}));
    rec->calls.clear();
    gfx->Viewport(5, 6, 70, 80);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    auto calls = rec->Calls("RSSetViewports");
    ASSERT_EQ(calls.size(), 1u);
    // Rows 6..85 from the bottom of 100 are rows 14..93 from the top.
    EXPECT_EQ(calls[0]->values, (std::vector<int64_t>{1, 5, 14, 70, 80}));
    rec->calls.clear();
    gfx->ResetState();
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    const D3D10Call* reset = rec->Last("RSSetViewports");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->values, (std::vector<int64_t>{1, 0, 0, 100, 100}));
}

// ---------------------------------------------------------------------------
// Resources at draw time

TEST_F(DX10Test, BufferRangeIndexLandsInTheSameRegister) {
    JBGfxResource& u = Buffer(JGL_BUFFER_TARGET_UNIFORM, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    gfx->BufferData(u, 64, nullptr, 0, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    gfx->BindBufferRange(JGL_BUFFER_TARGET_UNIFORM, 3, u, 0, 64);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    for (const char* stage : {"VSSetConstantBuffers", "PSSetConstantBuffers"}) {
        const D3D10Call* c = rec->Last(stage);
        ASSERT_NE(c, nullptr) << stage;
        EXPECT_EQ(c->values, (std::vector<int64_t>{1, 3}));  // registers b1 to b3
        EXPECT_EQ(c->objects[2], Obj<JBDX10Buffer>(u)->buffer);
    }
    // The highest index is reset at each draw.
    rec->calls.clear();
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Count("VSSetConstantBuffers"), 0u);
}

// Register 0 is a constant buffer's like any other (one declared without a
// register reads from it): it is sent only when bound since the last draw.
TEST_F(DX10Test, BufferRangeIndexZeroLandsInRegisterZero) {
    ReadyToDraw();
    JBGfxResource& u = Buffer(JGL_BUFFER_TARGET_UNIFORM, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    JBGfxResource& w = Buffer(JGL_BUFFER_TARGET_UNIFORM, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    gfx->BufferData(u, 64, nullptr, 0, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    gfx->BufferData(w, 64, nullptr, 0, JGL_BUFFER_USAGE_DYNAMIC_DRAW);
    struct Case {
        std::vector<uint32_t> indices;  // bound to u in turn, the last one to w
        std::vector<int64_t> sent;      // first register, count
    };
    const Case cases[] = {
        {{0}, {0, 1}},
        {{0, 2}, {0, 3}},
        {{2}, {1, 2}},  // register 0 bound at an earlier draw is not sent again
        {{2, 0}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indices.size() == 1 ? c.indices[0] : c.indices[0] * 10 + c.indices[1]);
        for (size_t i = 0; i < c.indices.size(); ++i)
            gfx->BindBufferRange(JGL_BUFFER_TARGET_UNIFORM, c.indices[i], i + 1 == c.indices.size() ? w : u, 0, 64);
        rec->calls.clear();
        gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
        for (const char* stage : {"VSSetConstantBuffers", "PSSetConstantBuffers"}) {
            const D3D10Call* call = rec->Last(stage);
            ASSERT_NE(call, nullptr) << stage;
            EXPECT_EQ(call->values, c.sent) << stage;
            const int64_t last = static_cast<int64_t>(c.indices.back()) - c.sent[0];
            ASSERT_LT(static_cast<size_t>(last), call->objects.size());
            EXPECT_EQ(call->objects[last], Obj<JBDX10Buffer>(w)->buffer) << stage;
        }
    }
    gfx->BindBufferRange(JGL_BUFFER_TARGET_UNIFORM, 33, u, 0, 64);  // past the last register: ignored
    rec->calls.clear();
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Count("VSSetConstantBuffers"), 0u);
}

// A uniform block's index is the register its constant buffer is read from,
// as reflection of the linked stages gives it; a name neither stage reads is
// the invalid index; without a listener nothing is answered.
TEST_F(DX10Test, UniformBlockIndexIsTheConstantBufferRegister) {
    const char* vs =
        "cbuffer Alpha : register(b3) { float4 shift; }; cbuffer Zeta { float4 offset; }; "
        "float4 main ( float4 position : POSITION ) : SV_Position { return position + shift + offset; }";
    const char* ps =
        "cbuffer Beta : register(b5) { float4 tint; }; cbuffer Alpha : register(b3) { float4 shift; }; "
        "float4 main ( ) : SV_Target { return tint + shift; }";
    JBGfxShaderDesc vd, pd;
    vd.shaderType = JGL_SHADER_TYPE_VERTEX;
    pd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    JBGfxResource& v = Keep(gfx->CreateShader(vd));
    JBGfxResource& p = Keep(gfx->CreateShader(pd));
    gfx->ShaderSource(v, vs, std::strlen(vs));
    gfx->ShaderSource(p, ps, std::strlen(ps));
    JBGfxResource& prog = Keep(gfx->CreateProgram(JBGfxProgramDesc()));
    gfx->AttachShaders(prog, v, p, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    gfx->BindAttribLocation(prog, 0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    gfx->LinkProgram(prog, true);
    ASSERT_EQ(Obj<JBDX10ShaderProgram>(prog)->status, JBDX10_PROGRAM_LINKED);

    struct Answers : JBGfxListener {
        std::vector<std::pair<uint32_t, uintptr_t>> got;
        void OnUniformBlockIndex(uint32_t index, uintptr_t user) override { got.emplace_back(index, user); }
    };
    Answers* answers = new Answers();
    answers->Retain();
    const struct {
        const char* name;
        uint32_t index;
    } cases[] = {{"Alpha", 3}, {"Zeta", 0}, {"Beta", 5}, {"Missing", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu}};
    uintptr_t user = 40;
    for (const auto& c : cases) {
        answers->got.clear();
        gfx->GetUniformBlockIndex(prog, c.name, answers, ++user);
        ASSERT_EQ(answers->got.size(), 1u) << c.name;
        EXPECT_EQ(answers->got[0].first, c.index) << c.name;
        EXPECT_EQ(answers->got[0].second, user) << c.name;
    }
    answers->got.clear();
    gfx->GetUniformBlockIndex(JBGfxResource::EMPTY, "Alpha", answers, 1);  // no program: no such block
    ASSERT_EQ(answers->got.size(), 1u);
    EXPECT_EQ(answers->got[0].first, 0xFFFFFFFFu);
    gfx->GetUniformBlockIndex(prog, "Alpha", nullptr, 1);
    answers->Release();
}

TEST_F(DX10Test, TextureUnitsBindBothStagesUpToSixteen) {
    JBGfxResource& t = Texture(2, 2);
    gfx->ActiveTexture(3);
    gfx->BindTexture(t);
    gfx->ActiveTexture(20);  // recorded, never bound
    gfx->BindTexture(t);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    auto ps = rec->Calls("PSSetShaderResources");
    auto vs = rec->Calls("VSSetSamplers");
    ASSERT_EQ(ps.size(), 1u);
    ASSERT_EQ(vs.size(), 1u);
    EXPECT_EQ(ps[0]->values[0], 3);
    EXPECT_EQ(ps[0]->objects[0], Obj<JBDX10Texture>(t)->shaderResourceView);
}

TEST_F(DX10Test, LinkedProgramMakesItsInputLayoutOnce) {
    JBGfxResource& state = ReadyToDraw();
    (void)state;
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 4);
    gfx->UseProgram(*handles[2].Get());  // the same program again: re-applied
    gfx->DrawArrays(JGL_PRIM_TRIANGLE_FAN, 1, 3);
    ASSERT_EQ(rec->Count("CreateInputLayout"), 1u);
    auto* layout = static_cast<D3D10RecordingInputLayout*>(
        static_cast<ID3D10InputLayout*>(const_cast<void*>(rec->Last("CreateInputLayout")->objects[0])));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->elements.size(), 3u);
    EXPECT_EQ(layout->semantics, (std::vector<std::string>{"POSITION", "TEXCOORD", "COLOR"}));
    EXPECT_EQ(layout->elements[0].Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(layout->elements[1].Format, DXGI_FORMAT_R32G32_FLOAT);
    EXPECT_EQ(layout->elements[2].Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(layout->elements[1].AlignedByteOffset, 16u);
    EXPECT_EQ(layout->elements[2].AlignedByteOffset, 24u);
    // A fan has no Direct3D 10 topology: its one triangle, vertices 1, 2
    // and 3, is drawn from indices made for it.
    ASSERT_EQ(rec->Calls("Draw").size(), 1u);
    auto indexed = rec->Calls("DrawIndexed");
    ASSERT_EQ(indexed.size(), 1u);
    EXPECT_EQ(indexed[0]->values[0], 3);
    EXPECT_EQ(rec->Last("IASetPrimitiveTopology")->values[0], D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const D3D10Call* vb = rec->Last("IASetVertexBuffers");
    EXPECT_EQ(vb->values, (std::vector<int64_t>{0, 1, 28, 0}));
}

// A vertex format with offsets and component counts of its own (three
// floats of position, three of normal, four colour bytes: 28 bytes, as
// the metaball mesher writes) is read where it says, through a layout of
// its own; vertices in the program's own packing keep the program's one.
TEST_F(DX10Test, InputLayoutReadsTheVertexArraysAttributes) {
    ReadyToDraw();
    JBGfxResource& own = *handles[4].Get();  // ReadyToDraw's vertex array
    JBGfxResource& mesh = Keep(gfx->CreateVertexArray(JBGfxVertexArrayDesc()));
    gfx->BindVertexArray(mesh);
    gfx->VertexAttribPointer(0, 3, JGL_TYPE_FLOAT, false, 28, nullptr, 0);
    gfx->VertexAttribPointer(1, 3, JGL_TYPE_FLOAT, false, 28, nullptr, 12);
    gfx->VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, nullptr, 24);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    ASSERT_EQ(rec->Count("CreateInputLayout"), 1u);
    auto* fed = static_cast<D3D10RecordingInputLayout*>(
        static_cast<ID3D10InputLayout*>(const_cast<void*>(rec->Last("CreateInputLayout")->objects[0])));
    ASSERT_EQ(fed->elements.size(), 3u);
    EXPECT_EQ(fed->semantics, (std::vector<std::string>{"POSITION", "TEXCOORD", "COLOR"}));
    const DXGI_FORMAT formats[3] = {DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT,
                                    DXGI_FORMAT_R8G8B8A8_UNORM};
    const UINT offsets[3] = {0, 12, 24};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fed->elements[i].Format, formats[i]) << i;
        EXPECT_EQ(fed->elements[i].AlignedByteOffset, offsets[i]) << i;
    }
    EXPECT_EQ(rec->Last("IASetInputLayout")->objects[0], static_cast<ID3D10InputLayout*>(fed));

    // The program's own packing: the program's layout, made once.
    gfx->BindVertexArray(own);
    gfx->VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 28, nullptr, 16);
    gfx->VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, nullptr, 24);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    ASSERT_EQ(rec->Count("CreateInputLayout"), 2u);
    auto* packed = static_cast<D3D10RecordingInputLayout*>(
        static_cast<ID3D10InputLayout*>(const_cast<void*>(rec->Last("CreateInputLayout")->objects[0])));
    EXPECT_EQ(packed->elements[0].Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(packed->elements[1].AlignedByteOffset, 16u);
    EXPECT_EQ(packed->elements[2].AlignedByteOffset, 24u);

    // Back and forth: each layout is set again, none made anew; the same
    // pointers given again change nothing.
    gfx->BindVertexArray(mesh);
    gfx->VertexAttribPointer(0, 3, JGL_TYPE_FLOAT, false, 28, nullptr, 0);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Last("IASetInputLayout")->objects[0], static_cast<ID3D10InputLayout*>(fed));
    gfx->BindVertexArray(own);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Last("IASetInputLayout")->objects[0], static_cast<ID3D10InputLayout*>(packed));
    EXPECT_EQ(rec->Count("CreateInputLayout"), 2u);

    // An attribute stored in a way no element reads (two unnormalised
    // shorts) keeps the program's format and offset.
    gfx->VertexAttribPointer(1, 2, JGL_TYPE_SHORT, false, 28, nullptr, 4);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Last("IASetInputLayout")->objects[0], static_cast<ID3D10InputLayout*>(packed));
    EXPECT_EQ(rec->Count("CreateInputLayout"), 2u);
}

TEST_F(DX10Test, AttributeNamesMapToSemantics) {
    JBGfxResource& prog = Keep(gfx->CreateProgram(JBGfxProgramDesc()));
    const char* names[] = {"position", "uv", "normal", "color", "normals", "anything"};
    const char* semantics[] = {"POSITION", "TEXCOORD", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD"};
    for (uint32_t i = 0; i < 6; ++i) gfx->BindAttribLocation(prog, i, names[i], JGL_ATTRIBUTE_TYPE_VEC3);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_STREQ(Obj<JBDX10ShaderProgram>(prog)->semantics[i], semantics[i]);
}

TEST_F(DX10Test, DrawStateIsASnapshotOfItsFirstDraw) {
    ReadyToDraw();
    gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    ASSERT_EQ(rec->Count("CreateBlendState"), 1u);
    const void* blend = rec->Last("OMSetBlendState")->objects[0];
    gfx->BlendFunc(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Count("CreateBlendState"), 1u);
    EXPECT_EQ(rec->Last("OMSetBlendState")->objects[0], blend);
    auto* desc = static_cast<const D3D10RecordingBlend*>(blend);
    EXPECT_EQ(desc->desc.SrcBlend, D3D10_BLEND_ONE);
    EXPECT_EQ(desc->desc.DestBlend, D3D10_BLEND_ZERO);
    EXPECT_EQ(rec->Last("OMSetBlendState")->values[0], 0xFFFFFFFF);
    EXPECT_EQ(rec->Count("Draw"), 2u);
    // A second draw state made now takes the new blend.
    JBGfxResource& other = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
    gfx->SetDrawState(other);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    ASSERT_EQ(rec->Count("CreateBlendState"), 2u);
    EXPECT_EQ(static_cast<const D3D10RecordingBlend*>(rec->Last("OMSetBlendState")->objects[0])->desc.SrcBlend,
              D3D10_BLEND_SRC_ALPHA);
}

// Draw states frozen from the same settings draw alike (what was batched
// under one may be drawn under the other) and share their state objects;
// one frozen before a change of settings does not draw like one frozen
// after it.
TEST_F(DX10Test, DrawStatesFrozenFromTheSameSettingsDrawAlike) {
    JBGfxResource& first = ReadyToDraw();
    JBGfxResource& second = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
    JBGfxResource& third = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
    gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
    EXPECT_TRUE(gfx->DrawsAlike(first, first));
    // Neither drawn yet: both are frozen now.
    EXPECT_TRUE(gfx->DrawsAlike(first, second));
    EXPECT_TRUE(Obj<JBDX10DrawState>(first)->built);
    EXPECT_TRUE(Obj<JBDX10DrawState>(second)->built);
    EXPECT_EQ(rec->Count("CreateBlendState"), 1u);
    EXPECT_EQ(rec->Count("CreateRasterizerState"), 1u);
    EXPECT_EQ(rec->Count("CreateDepthStencilState"), 1u);
    EXPECT_EQ(Obj<JBDX10DrawState>(first)->blendState, Obj<JBDX10DrawState>(second)->blendState);
    // After a change the third freezes the new blend; the first keeps the old.
    gfx->BlendFunc(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(gfx->DrawsAlike(first, third));
    EXPECT_EQ(rec->Count("CreateBlendState"), 2u);
    EXPECT_EQ(static_cast<D3D10RecordingBlend*>(Obj<JBDX10DrawState>(third)->blendState)->desc.SrcBlend,
              D3D10_BLEND_SRC_ALPHA);
    EXPECT_EQ(static_cast<D3D10RecordingBlend*>(Obj<JBDX10DrawState>(first)->blendState)->desc.SrcBlend,
              D3D10_BLEND_ONE);
    // Two records of one frozen object draw alike, and the object follows
    // a scissor switch made since it was frozen, whichever asks first.
    ASSERT_EQ(Obj<JBDX10DrawState>(first), Obj<JBDX10DrawState>(second));
    for (bool scissor : {true, false, true}) {
        SCOPED_TRACE(scissor ? "scissor on" : "scissor off");
        if (scissor) gfx->Enable(JGL_PIPELINE_SCISSOR);
        else gfx->Disable(JGL_PIPELINE_SCISSOR);
        EXPECT_TRUE(gfx->DrawsAlike(first, second));
        EXPECT_EQ(static_cast<bool>(Obj<JBDX10DrawState>(first)->rasterizerDesc.ScissorEnable), scissor);
        EXPECT_TRUE(gfx->DrawsAlike(second, first));
    }
    gfx->Disable(JGL_PIPELINE_SCISSOR);
    EXPECT_TRUE(gfx->DrawsAlike(first, second));
    // No draw state, or another program: not alike.
    EXPECT_FALSE(gfx->DrawsAlike(first, JBGfxResource::EMPTY));
    JBGfxResource& fourth = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
    gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
    gfx->UseProgram(Program(0));
    EXPECT_FALSE(gfx->DrawsAlike(first, fourth));
    EXPECT_EQ(rec->Count("CreateBlendState"), 2u);  // the first settings' object again
}

// Unnamed draw states (one per drawn prop) keep no object each: until its
// first draw a record holds the shared unfrozen one, after it the one
// frozen from the same settings, which goes with the last record holding
// it. A named one keeps an object of its own.
TEST_F(DX10Test, UnnamedDrawStatesFrozenFromTheSameSettingsShareOneObject) {
    JBGfxResource& first = ReadyToDraw();
    std::vector<JBGfxResource*> alike;
    for (int i = 0; i < 5; ++i) alike.push_back(&Keep(gfx->CreateDrawState(JBGfxStateDesc())));
    JBGfxResource& later = Keep(gfx->CreateDrawState(JBGfxStateDesc()));
    JBGfxStateDesc named;
    named.name = "outline";
    JBGfxResource& own = Keep(gfx->CreateDrawState(named));
    JBDX10DrawState* unfrozen = Obj<JBDX10DrawState>(first);
    ASSERT_NE(unfrozen, nullptr);
    EXPECT_EQ(Obj<JBDX10DrawState>(later), unfrozen);
    EXPECT_NE(Obj<JBDX10DrawState>(own), unfrozen);
    EXPECT_FALSE(unfrozen->built);

    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    JBDX10DrawState* frozen = Obj<JBDX10DrawState>(first);
    ASSERT_NE(frozen, unfrozen);
    EXPECT_TRUE(frozen->built);
    EXPECT_FALSE(unfrozen->built);
    for (JBGfxResource* r : alike) {
        gfx->SetDrawState(*r);
        gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
        EXPECT_EQ(Obj<JBDX10DrawState>(*r), frozen);
    }
    EXPECT_EQ(rec->Count("Draw"), 6u);
    EXPECT_EQ(rec->Count("CreateBlendState"), 1u);
    // One set after a change of settings freezes them, into another object.
    gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE);
    gfx->SetDrawState(later);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    JBDX10DrawState* other = Obj<JBDX10DrawState>(later);
    ASSERT_NE(other, frozen);
    EXPECT_EQ(static_cast<const D3D10RecordingBlend*>(rec->Last("OMSetBlendState")->objects[0])->desc.DestBlend,
              D3D10_BLEND_ONE);
    // ... and an earlier one keeps what it froze.
    gfx->SetDrawState(*alike[0]);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Last("OMSetBlendState")->objects[0], frozen->blendState);
    gfx->SetDrawState(own);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_TRUE(Obj<JBDX10DrawState>(own)->built);
    EXPECT_NE(Obj<JBDX10DrawState>(own), other);

    // Deleting records that share the bound object keeps it bound while one
    // is left: the next draw still applies it.
    gfx->SetDrawState(*alike[1]);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    const int held = frozen->GetRefCount();
    gfx->Delete(first);
    gfx->Delete(*alike[0]);
    EXPECT_EQ(first.nativeObject, nullptr);
    EXPECT_EQ(frozen->GetRefCount(), held - 2);
    gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE);  // dirty: the draw state is applied again
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_EQ(rec->Last("OMSetBlendState")->objects[0], frozen->blendState);
    EXPECT_EQ(rec->Last("Draw")->values, (std::vector<int64_t>{3, 0}));
    // The last record's deletion lets it go (no draw state is bound then:
    // the next draw applies the loose settings, and reads nothing freed).
    for (size_t i = 1; i < alike.size(); ++i) gfx->Delete(*alike[i]);
    const size_t draws = rec->Count("Draw");
    gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
    gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    EXPECT_TRUE(gfx->GetLastApplyResult());
    EXPECT_EQ(rec->Count("Draw"), draws + 1);
    EXPECT_EQ(static_cast<const D3D10RecordingBlend*>(rec->Last("OMSetBlendState")->objects[0])->desc.DestBlend,
              D3D10_BLEND_ZERO);
}

TEST_F(DX10Test, IndexedDrawsUseTheBoundIndexBufferAtTheDrawsOffset) {
    ReadyToDraw();
    JBGfxResource& pad = Buffer(JGL_BUFFER_TARGET_ELEMENT_ARRAY, JGL_BUFFER_USAGE_STREAM_DRAW);
    JBGfxResource& ib = Buffer(JGL_BUFFER_TARGET_ELEMENT_ARRAY, JGL_BUFFER_USAGE_STREAM_DRAW);
    gfx->BufferData(pad, 6, nullptr, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
    gfx->BufferData(ib, 12, nullptr, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
    gfx->BindBuffer(JGL_BUFFER_TARGET_ELEMENT_ARRAY, ib);
    struct Case {
        JGLEnum type;
        int64_t format;
    } cases[] = {{JGL_TYPE_UNSIGNED_SHORT, DXGI_FORMAT_R16_UINT},
                 {JGL_TYPE_SHORT, DXGI_FORMAT_R16_UINT},
                 {JGL_TYPE_UNSIGNED_INT, DXGI_FORMAT_R32_UINT},
                 {JGL_TYPE_INT, DXGI_FORMAT_R32_UINT},
                 {JGL_TYPE_UNSIGNED_BYTE, DXGI_FORMAT_UNKNOWN}};
    for (const Case& c : cases) {
        gfx->DrawElements(JGL_PRIM_TRIANGLE_STRIP, 6, c.type, nullptr, 4);
        const D3D10Call* ibc = rec->Last("IASetIndexBuffer");
        EXPECT_EQ(ibc->values, (std::vector<int64_t>{c.format, 4}));
        EXPECT_EQ(rec->Last("DrawIndexed")->values, (std::vector<int64_t>{6, 0, 0}));
        EXPECT_EQ(rec->Last("IASetPrimitiveTopology")->values[0], D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    }
}

// ---------------------------------------------------------------------------
// State translation tables

TEST_F(DX10Test, BlendTablesSplitColourAndAlphaFactors) {
    struct Case {
        JGLEnum factor;
        D3D10_BLEND colour, alpha;
    } cases[] = {
        {JGL_BLEND_FACTOR_DST_ALPHA, D3D10_BLEND_DEST_ALPHA, D3D10_BLEND_DEST_ALPHA},
        {JGL_BLEND_FACTOR_DST_COLOR, D3D10_BLEND_DEST_COLOR, D3D10_BLEND_DEST_ALPHA},
        {JGL_BLEND_FACTOR_ONE, D3D10_BLEND_ONE, D3D10_BLEND_ONE},
        {JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, D3D10_BLEND_INV_DEST_ALPHA, D3D10_BLEND_INV_DEST_ALPHA},
        {JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR, D3D10_BLEND_INV_DEST_COLOR, D3D10_BLEND_INV_DEST_ALPHA},
        {JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA, D3D10_BLEND_INV_SRC_ALPHA},
        {JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, D3D10_BLEND_INV_SRC_COLOR, D3D10_BLEND_INV_SRC_ALPHA},
        {JGL_BLEND_FACTOR_SRC_ALPHA, D3D10_BLEND_SRC_ALPHA, D3D10_BLEND_SRC_ALPHA},
        {JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE, D3D10_BLEND_SRC_ALPHA_SAT, D3D10_BLEND_SRC_ALPHA_SAT},
        {JGL_BLEND_FACTOR_SRC_COLOR, D3D10_BLEND_SRC_COLOR, D3D10_BLEND_SRC_ALPHA},
        {JGL_BLEND_FACTOR_ZERO, D3D10_BLEND_ZERO, D3D10_BLEND_ZERO},
    };
    for (const Case& c : cases) {
        gfx->BlendFunc(c.factor, JGL_BLEND_FACTOR_ONE);
        EXPECT_EQ(gfx->GetBlendDesc().SrcBlend, c.colour) << c.factor;
        EXPECT_EQ(gfx->GetBlendDesc().SrcBlendAlpha, c.alpha) << c.factor;
        gfx->BlendFunc(JGL_BLEND_FACTOR_ONE, c.factor);
        EXPECT_EQ(gfx->GetBlendDesc().DestBlend, c.colour);
        EXPECT_EQ(gfx->GetBlendDesc().DestBlendAlpha, c.alpha);
    }
    std::pair<JGLEnum, D3D10_BLEND_OP> modes[] = {{JGL_BLEND_MODE_MAX, D3D10_BLEND_OP_MAX},
                                                  {JGL_BLEND_MODE_MIN, D3D10_BLEND_OP_MIN},
                                                  {JGL_BLEND_MODE_REVERSE_SUBTRACT, D3D10_BLEND_OP_REV_SUBTRACT},
                                                  {JGL_BLEND_MODE_SUBTRACT, D3D10_BLEND_OP_SUBTRACT},
                                                  {JGL_BLEND_MODE_ADD, D3D10_BLEND_OP_ADD}};
    for (auto [mode, op] : modes) {
        gfx->BlendMode(mode);
        EXPECT_EQ(gfx->GetBlendDesc().BlendOp, op);
        EXPECT_EQ(gfx->GetBlendDesc().BlendOpAlpha, op);
    }
    gfx->ColorMask(true, false, true, false);
    EXPECT_EQ(gfx->GetBlendDesc().RenderTargetWriteMask[0], 5);
}

TEST_F(DX10Test, DepthStencilAndCullTables) {
    std::pair<JGLEnum, D3D10_COMPARISON_FUNC> depth[] = {{JGL_DEPTH_ALWAYS, D3D10_COMPARISON_ALWAYS},
                                                         {JGL_DEPTH_EQUAL, D3D10_COMPARISON_EQUAL},
                                                         {JGL_DEPTH_LESS, D3D10_COMPARISON_LESS},
                                                         {JGL_DEPTH_LEQUAL, D3D10_COMPARISON_LESS_EQUAL},
                                                         {JGL_DEPTH_GEQUAL, D3D10_COMPARISON_GREATER_EQUAL},
                                                         {JGL_DEPTH_GREATER, D3D10_COMPARISON_GREATER},
                                                         {JGL_DEPTH_NEVER, D3D10_COMPARISON_NEVER},
                                                         {JGL_DEPTH_NOTEQUAL, D3D10_COMPARISON_NOT_EQUAL}};
    for (auto [e, f] : depth) {
        gfx->DepthFunc(e);
        EXPECT_EQ(gfx->GetDepthStencilDesc().DepthFunc, f);
        gfx->StencilFunc(e - JGL_DEPTH_ALWAYS + JGL_STENCIL_ALWAYS, 7, 0x1F3);
        EXPECT_EQ(gfx->GetDepthStencilDesc().FrontFace.StencilFunc, f);
        EXPECT_EQ(gfx->GetDepthStencilDesc().BackFace.StencilFunc, f);
        EXPECT_EQ(gfx->GetDepthStencilDesc().StencilReadMask, 0xF3);
    }
    std::pair<JGLEnum, D3D10_STENCIL_OP> ops[] = {
        {JGL_STENCIL_OP_DECR, D3D10_STENCIL_OP_DECR_SAT},   {JGL_STENCIL_OP_DECR_WRAP, D3D10_STENCIL_OP_DECR},
        {JGL_STENCIL_OP_INCR, D3D10_STENCIL_OP_INCR_SAT},   {JGL_STENCIL_OP_INCR_WRAP, D3D10_STENCIL_OP_INCR},
        {JGL_STENCIL_OP_INVERT, D3D10_STENCIL_OP_INVERT},   {JGL_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP},
        {JGL_STENCIL_OP_REPLACE, D3D10_STENCIL_OP_REPLACE}, {JGL_STENCIL_OP_ZERO, D3D10_STENCIL_OP_ZERO}};
    for (auto [e, op] : ops) {
        gfx->StencilOp(e, JGL_STENCIL_OP_KEEP, e);
        EXPECT_EQ(gfx->GetDepthStencilDesc().FrontFace.StencilFailOp, op);
        EXPECT_EQ(gfx->GetDepthStencilDesc().BackFace.StencilPassOp, op);
        EXPECT_EQ(gfx->GetDepthStencilDesc().BackFace.StencilDepthFailOp, D3D10_STENCIL_OP_KEEP);
    }
    gfx->StencilMask(0x1AB);
    EXPECT_EQ(gfx->GetDepthStencilDesc().StencilWriteMask, 0xAB);
    gfx->DepthMask(false);
    EXPECT_EQ(gfx->GetDepthStencilDesc().DepthWriteMask, D3D10_DEPTH_WRITE_MASK_ZERO);
    std::pair<JGLEnum, D3D10_CULL_MODE> culls[] = {
        {JGL_CULL_ALL, D3D10_CULL_FRONT}, {JGL_CULL_BACK, D3D10_CULL_FRONT}, {JGL_CULL_FRONT, D3D10_CULL_BACK}};
    for (auto [e, m] : culls) {
        gfx->CullFace(e);
        EXPECT_EQ(gfx->GetRasterizerDesc().CullMode, m);
    }
    gfx->Enable(JGL_PIPELINE_CULL);  // does not change the mode
    EXPECT_EQ(gfx->GetRasterizerDesc().CullMode, D3D10_CULL_BACK);
    gfx->Disable(JGL_PIPELINE_CULL);
    EXPECT_EQ(gfx->GetRasterizerDesc().CullMode, D3D10_CULL_NONE);
}

TEST_F(DX10Test, ResetStateRestoresTheFrameDefaults) {
    gfx->Disable(JGL_PIPELINE_BLEND);
    gfx->Enable(JGL_PIPELINE_DEPTH);
    gfx->Enable(JGL_PIPELINE_STENCIL);
    gfx->Enable(JGL_PIPELINE_SCISSOR);
    gfx->ColorMask(false, false, false, false);
    gfx->CullFace(JGL_CULL_BACK);
    gfx->DepthMask(false);
    gfx->Clear(JBGFX_CLEAR_COLOR);
    rec->calls.clear();
    gfx->ResetState();
    const auto& b = gfx->GetBlendDesc();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(b.BlendEnable[i]);
        EXPECT_EQ(b.RenderTargetWriteMask[i], 15);
    }
    EXPECT_FALSE(gfx->GetDepthStencilDesc().DepthEnable);
    EXPECT_EQ(gfx->GetDepthStencilDesc().DepthFunc, D3D10_COMPARISON_NEVER);
    EXPECT_FALSE(gfx->GetDepthStencilDesc().StencilEnable);
    // The depth write mask keeps its value.
    EXPECT_EQ(gfx->GetDepthStencilDesc().DepthWriteMask, D3D10_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(gfx->GetRasterizerDesc().CullMode, D3D10_CULL_NONE);
    EXPECT_FALSE(gfx->GetRasterizerDesc().ScissorEnable);
    EXPECT_EQ(gfx->GetPendingClears(), 0u);
    EXPECT_EQ(gfx->GetCurrentFramebuffer(), device->GetDefaultFramebuffer());
    EXPECT_TRUE(gfx->GetDirtyFlags() & JBDX10_DIRTY_FRAMEBUFFER);
    ASSERT_EQ(rec->Count("OMSetRenderTargets"), 1u);
    EXPECT_EQ(rec->Last("OMSetRenderTargets")->values[0], 0);
}

// ---------------------------------------------------------------------------
// Read-back

TEST_F(DX10Test, ReadPixelsCopiesTheClampedBoxTopRowFirst) {
    gfx->ReadPixels(0, 0, 4, 4, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, nullptr, 0);
    EXPECT_TRUE(rec->calls.empty());

    auto* back = dynamic_cast<D3D10RecordingTexture*>(backBuffer);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 100; ++x) {
            uint8_t* p = &back->bytes[(y * 100 + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 0;
            p[3] = 255;
        }
    JBGfxHandle keep;
    PixelListener* listener = new PixelListener();
    listener->Retain();
    gfx->ReadPixels(98, 10, 4, 2, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, listener, 77);
    ASSERT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->lastUser, 77u);
    ASSERT_EQ(listener->bytes.size(), 4u * 2 * 4);
    // Rows from the top: (98,10), (99,10), then past the target nothing.
    EXPECT_EQ(listener->bytes[0], 98);
    EXPECT_EQ(listener->bytes[1], 10);
    EXPECT_EQ(listener->bytes[4], 99);
    EXPECT_EQ(listener->bytes[16 + 1], 11);
    const D3D10Call* copy = rec->Last("CopySubresourceRegion");
    EXPECT_EQ(copy->values, (std::vector<int64_t>{0, 0, 98, 10, 100, 12}));
    EXPECT_EQ(rec->Last("CreateTexture2D")->values,
              (std::vector<int64_t>{4, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ}));
    listener->Release();
}

}  // namespace

// Only the thread that made the uniform pool (the one that draws and
// presents the frames) draws: a draw or clear from another thread reaches
// nothing of the device, and is counted; the frame thread draws on.
TEST_F(DX10Test, DrawsAndClearsFromAnotherThreadThanTheFramesAreRefused) {
    gfx->ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    std::thread beside([&] {
        gfx->Clear(1);
        gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
        gfx->DrawElements(JGL_PRIM_TRIANGLES, 3, JGL_TYPE_UNSIGNED_SHORT, nullptr, 0);
    });
    beside.join();
    EXPECT_TRUE(rec->calls.empty()) << rec->calls.front().name;
    EXPECT_EQ(gfx->GetPendingClears(), 0u);
    EXPECT_EQ(device->GetRefusedOffThreadCount(), 3u);
    gfx->Clear(1);
    EXPECT_EQ(rec->Count("ClearRenderTargetView"), 1u);
    EXPECT_EQ(device->GetRefusedOffThreadCount(), 3u);
}
