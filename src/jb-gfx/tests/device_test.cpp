// Graphics devices without a graphics context: the registry, the names,
// the preludes and built-in shader sources (checked by the reference GLSL
// compiler), the version text parser and the limits before Init.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceGL.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "testing/JBTestSupport.h"

namespace {

// Fixture that gives each test a fresh context. The tests call Affirm() without passing a context,
// so managers and devices are reached through the one set up here.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override { mContext = JBContextMgr::Create(); }
    void TearDown() override {
        // Clearing the current context after the delete makes sure a later test cannot pick up the
        // freed one.
        JBContextMgr::Delete(mContext);
        JBContextMgr::SetCurrent(nullptr);
    }
    JBContext* mContext = nullptr;
};

// A device that can take any name, for the registry rules.
class NamedDevice : public JBGfxDevice {
public:
    // Keeps only the pointer, so the text must outlive the device. The tests pass string literals,
    // which do.
    explicit NamedDevice(const char* name) : mName(name) {}
    bool SupportsClientArrays() override { return false; }
    const char* GetName() override { return mName; }
    JBGfx* CreateImmediate() override { return nullptr; }
    // Leaves both strings as they were, unlike the real devices, which empty them for a kind they
    // do not know.
    void GetBuiltinShaderSource(uint32_t, std::string&, std::string&) override {}
    std::string& AppendShaderPrelude(JGLEnum, std::string& s) override { return s; }
    JGLEnum FromNativeEnum(uint32_t) override { return 0; }
    uint32_t ToNativeEnum(JGLEnum) override { return 0; }
    uint32_t GetCap(JGLEnum) override { return 0; }
    JGLEnum GetError() override { return JGL_ERROR_NONE; }
    const char* GetString(JGLEnum) override { return ""; }
    void Init() override {}

private:
    const char* mName;
};

using JBGfxDeviceMgrTest = ContextTest;

// Affirming a device is enough to make it findable by name, but it becomes current only through
// SelectDevice. The null check comes first, while the manager exists and nothing has been
// selected.
TEST_F(JBGfxDeviceMgrTest, DevicesRegisterThemselvesWhenCreated) {
    JBGfxDeviceMgr* mgr = JBGfxDeviceMgr::Affirm();
    EXPECT_EQ(JBGfxDeviceMgr::GetCurrentDevice(), nullptr);
    JBGfxDeviceGL* gl = JBGfxDeviceGL::Affirm();
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    EXPECT_EQ(mgr->FindDevice("GL"), gl);
    EXPECT_EQ(mgr->FindDevice("GL3"), gl3);
    EXPECT_EQ(mgr->FindDevice("gl3"), nullptr);  // byte for byte
    EXPECT_EQ(mgr->FindDevice("GL3 "), nullptr);
    mgr->SelectDevice("GL");
    EXPECT_EQ(JBGfxDeviceMgr::GetCurrentDevice(), gl);
    mgr->SelectDevice("GL3");
    EXPECT_EQ(JBGfxDeviceMgr::GetCurrentDevice(), gl3);
    // An unknown name drops the selection instead of keeping the previous one, so GL3 is no longer
    // current afterwards.
    mgr->SelectDevice("DX10");
    EXPECT_EQ(JBGfxDeviceMgr::GetCurrentDevice(), nullptr);
}

TEST_F(JBGfxDeviceMgrTest, LaterRegistrationOfANameWins) {
    JBGfxDeviceMgr* mgr = JBGfxDeviceMgr::Affirm();
    NamedDevice first("X"), second("X");
    mgr->Register(&first);
    mgr->Register(&second);
    EXPECT_EQ(mgr->FindDevice("X"), &second);
    // Null is tolerated on both sides: registering it must not crash, and looking up a null name
    // finds nothing even though "X" is registered.
    mgr->Register(nullptr);
    EXPECT_EQ(mgr->FindDevice(nullptr), nullptr);
}

// The fixture has made a context but nobody has affirmed the manager, so the static getter has to
// cope with its absence and return null.
TEST_F(JBGfxDeviceMgrTest, NoCurrentDeviceWithoutARegistry) { EXPECT_EQ(JBGfxDeviceMgr::GetCurrentDevice(), nullptr); }

using JBGfxDeviceTest = ContextTest;

TEST_F(JBGfxDeviceTest, NamesAndFactories) {
    JBGfxDeviceGL* gl = JBGfxDeviceGL::Affirm();
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    EXPECT_STREQ(gl->GetName(), "GL");
    EXPECT_STREQ(gl3->GetName(), "GL3");
    EXPECT_TRUE(gl->SupportsClientArrays());
    EXPECT_FALSE(gl3->SupportsClientArrays());
    // The caller owns what CreateImmediate and CreateRetained return, hence the deletes. No
    // graphics context exists here, so only calls that work without one are made on the object.
    JBGfx* immediate = gl3->CreateImmediate();
    EXPECT_TRUE(immediate->IsImmediate());
    EXPECT_TRUE(immediate->ErrorScopeOK());
    EXPECT_FALSE(immediate->SetDrawState(JBGfxResource::EMPTY));
    delete immediate;
    JBGfxRetained* retained = gl->CreateRetained();
    EXPECT_FALSE(retained->IsImmediate());
    delete retained;
    // Limits read 0 before Init.
    EXPECT_EQ(gl3->GetCap(JGL_CAPS_MAX_TEXTURE_SIZE), 0u);
    // The version enum on the next line names a string, not a numeric limit, and it too must read
    // 0 through GetCap.
    EXPECT_EQ(gl->GetCap(JGL_CAPS_MAX_TEXTURE_UNITS), 0u);
    EXPECT_EQ(gl3->GetCap(JGL_STRING_VERSION), 0u);
}

// Anything outside the seven errors yields an empty string, not null; EXPECT_STREQ tells the two
// apart. JGL_ERROR_UNKNOWN itself falls in that group.
TEST_F(JBGfxDeviceTest, EnumNamesKnowTheSevenErrorsOnly) {
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    struct {
        JGLEnum value;
        const char* name;
    } const cases[] = {
        {JGL_ERROR_INVALID_ENUM, "JGL_ERROR_INVALID_ENUM"},
        {JGL_ERROR_INVALID_OPERATION, "JGL_ERROR_INVALID_OPERATION"},
        {JGL_ERROR_INVALID_VALUE, "JGL_ERROR_INVALID_VALUE"},
        {JGL_ERROR_NONE, "JGL_ERROR_NONE"},
        {JGL_ERROR_OUT_OF_MEMORY, "JGL_ERROR_OUT_OF_MEMORY"},
        {JGL_ERROR_STACK_OVERFLOW, "JGL_ERROR_STACK_OVERFLOW"},
        {JGL_ERROR_STACK_UNDERFLOW, "JGL_ERROR_STACK_UNDERFLOW"},
        {JGL_ERROR_UNKNOWN, ""},
        {JGL_PRIM_POINTS, ""},
        {0, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(gl3->GetEnumName(c.value), c.name) << std::hex << c.value;
}

TEST_F(JBGfxDeviceTest, ShaderPreludes) {
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    JBGfxDeviceGL* gl = JBGfxDeviceGL::Affirm();
    const JGLEnum types[] = {JGL_SHADER_TYPE_VERTEX, JGL_SHADER_TYPE_FRAGMENT, JGL_SHADER_TYPE_GEOMETRY};
    for (JGLEnum type : types) {
        std::string s = "x";
        // The starting "x" proves that the prelude is appended and the existing text kept: 1 + 77
        // bytes. The version line therefore starts at index 1 and is 18 characters long, newline
        // included.
        EXPECT_EQ(gl3->AppendShaderPrelude(type, s).size(), 1u + 77u);
        EXPECT_EQ(s.substr(1, 18), "#version 330 core\n");
        std::string c;
        // The string is new on every round, so 42 is the whole classic desktop prelude, the same
        // for all three stages.
        EXPECT_EQ(gl->AppendShaderPrelude(type, c).size(), 42u);
    }
    // The ES flag changes what the same device appends: the vertex prelude grows from 42 to 61
    // bytes, and the fragment one carries 49 more, 110 in all. These exact lengths must be updated
    // whenever a prelude's text changes.
    gl->SetIsES(true);
    std::string vertex, fragment;
    EXPECT_EQ(gl->AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, vertex).size(), 61u);
    EXPECT_EQ(gl->AppendShaderPrelude(JGL_SHADER_TYPE_FRAGMENT, fragment).size(), 61u + 49u);
}

TEST_F(JBGfxDeviceTest, BuiltinShaderKinds) {
    JBGfxDevice* devices[] = {JBGfxDeviceGL3::Affirm(), JBGfxDeviceGL::Affirm()};
    for (JBGfxDevice* device : devices) {
        // Kinds 0 to 7 are valid on both devices, and 8 is the first one out of range.
        for (uint32_t kind = 0; kind < 8; ++kind) {
            std::string v, f;
            device->GetBuiltinShaderSource(kind, v, f);
            EXPECT_NE(v.find("void main"), std::string::npos) << device->GetName() << kind;
            EXPECT_NE(f.find("void main"), std::string::npos) << device->GetName() << kind;
            EXPECT_NE(v.find("position"), std::string::npos);
        }
        // Filled beforehand so that the check fails if an unknown kind merely leaves the strings
        // alone.
        std::string v = "old", f = "old";
        device->GetBuiltinShaderSource(8, v, f);
        EXPECT_TRUE(v.empty());
        EXPECT_TRUE(f.empty());
    }
}

// Every built-in source, with its device's prelude, accepted by the
// reference GLSL front end.
TEST_F(JBGfxDeviceTest, BuiltinShadersPassTheReferenceCompiler) {
    if (std::system("test -x /usr/bin/glslangValidator") != 0) GTEST_SKIP() << "glslang-tools not installed";
    // Must stay alive until the compiler has run, because the sources are written into it.
    jbtest::TempDir dir;
    struct Flavour {
        JBGfxDevice* device;
        bool es;
    };
    JBGfxDeviceGL* classic = JBGfxDeviceGL::Affirm();
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    // Every source of a stage goes through one run of the compiler.
    struct Checked {
        std::string path, what;
    };
    // Index 0 holds vertex sources and index 1 fragment sources, in step with stageNames and
    // stages below.
    std::vector<Checked> checked[2];
    const char* stageNames[2] = {"vert", "frag"};
    // Pass 0 is GL3, pass 1 the classic device as desktop, pass 2 the classic device as ES. With 8
    // kinds each, every stage collects 24 sources.
    for (int pass = 0; pass < 3; ++pass) {
        JBGfxDevice* device = pass == 0 ? static_cast<JBGfxDevice*>(gl3) : classic;
        // Has to come before AppendShaderPrelude, whose output depends on this flag. It has no
        // bearing on pass 0, which uses the other device.
        classic->SetIsES(pass == 2);
        for (uint32_t kind = 0; kind < 8; ++kind) {
            std::string v, f;
            device->GetBuiltinShaderSource(kind, v, f);
            const struct {
                JGLEnum type;
                std::string* body;
            } stages[] = {{JGL_SHADER_TYPE_VERTEX, &v}, {JGL_SHADER_TYPE_FRAGMENT, &f}};
            for (int s = 0; s < 2; ++s) {
                // Classic sources carry no version line: a desktop driver then
                // reads GLSL 1.10 and an ES one GLSL ES 1.00, which the
                // reference compiler is told explicitly.
                std::string source = pass == 2 ? "#version 100\n" : pass == 1 ? "#version 110\n" : "";
                // Appended after the version line because GLSL wants #version ahead of everything
                // but comments and white space. GL3 starts from an empty string since its prelude
                // brings its own.
                device->AppendShaderPrelude(stages[s].type, source);
                source += *stages[s].body + "\n";
                // Pass, kind and stage make each name unique, for example p2k5.frag for kind 5 of
                // the ES pass, so no source overwrites another.
                std::string path = dir.file("p" + std::to_string(pass) + "k" + std::to_string(kind) + "." + stageNames[s]);
                ASSERT_TRUE(jbtest::WriteFileText(path, source));
                // The full source is kept with its label so that a failure prints the text the
                // compiler complained about.
                checked[s].push_back({path, std::string(device->GetName()) + " pass " + std::to_string(pass) + " kind " +
                                                std::to_string(kind) + " " + stageNames[s] + ":\n" + source});
            }
        }
    }
    for (int s = 0; s < 2; ++s) {
        std::vector<std::string> paths;
        for (const Checked& c : checked[s]) paths.push_back(c.path);
        std::vector<std::string> out;
        const std::vector<int> rc = jbtest::RunGlslangEach("", stageNames[s], paths, &out);
        // Results and outputs are matched to sources by position, so paths, rc and out must keep
        // the order of checked[s].
        for (size_t k = 0; k < paths.size(); ++k) EXPECT_EQ(rc[k], 0) << checked[s][k].what << out[k];
    }
}

TEST(JBGfxGLVersionTest, VersionTexts) {
    // Only the first two numbers count, so "4.6.0 NVIDIA 535.54" gives 4 and 6. The "OpenGL ES"
    // lead sets the flag and is skipped before the numbers are read. "3" has no minor part, and
    // gives 0.0 just like empty and null text.
    struct {
        const char* text;
        bool es;
        uint32_t major, minor;
    } const cases[] = {
        {"4.6.0 NVIDIA 535.54", false, 4, 6},
        {"4.5 (Core Profile) Mesa 22.3.6", false, 4, 5},
        {"OpenGL ES 3.2 Mesa 22.3.6", true, 3, 2},
        {"OpenGL ES 2.0", true, 2, 0},
        {"2.1 Mesa", false, 2, 1},
        {"1.4", false, 1, 4},
        {"3", false, 0, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        JBGfxGLInfo info;
        // A value no case expects, so texts that cannot be parsed must actively reset major to 0
        // rather than leave it untouched.
        info.major = 9;
        JBGfxParseGLVersion(c.text, info);
        // A null char pointer must not be streamed into the failure message, so the null case
        // prints a word instead.
        EXPECT_EQ(info.isES, c.es) << (c.text ? c.text : "null");
        EXPECT_EQ(info.major, c.major) << (c.text ? c.text : "null");
        EXPECT_EQ(info.minor, c.minor) << (c.text ? c.text : "null");
    }
}

}  // namespace
