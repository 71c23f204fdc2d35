// HLSL → SPIR-V (glslang) → GLSL 3.30 (SPIRV-Cross).
//
// The compiler library crashes on some malformed sources (a pixel shader of
// the text "in" is enough), so each compile runs in a child process
// (D3DCompileApart.h): a crash or a hang there is this source's compile
// error, and the game goes on. A hang is a compile that used a minute of
// processor time; a compile that is only slow (a busy machine, a sanitizer
// build) is waited for.
//
// With D3DCompilerPrepare called early, compiles go through the compile
// server (D3DCompileServer.h), which has set the compiler up meanwhile.
//
// A compile's answer depends on nothing but the source and the stage, so
// answers are kept for the process: programs that share a stage's source
// (the built-in ones do) pay for one child, not one each. Answers known
// ahead (the built-in programs', compiled when the engine was built) are
// kept apart and never dropped; a start-up whose sources all have one still
// forks the server then (never later, from a game whose threads may hold a
// lock the child would wait on), but sets no compiler up until a compile
// misses every answer.
//
// glslang's C++ classes come without run-time type information, so this
// file is built without it (and without the sanitizer checks that need it).
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "d3d10/D3DCompileApart.h"
#include "d3d10/D3DCompileServer.h"
#include "d3d10/D3DCompiler.h"

namespace {

// The GLSL name of a varying: by its semantic (upper case, as HLSL
// semantics are case-blind), so that a vertex and a pixel shader compiled
// apart meet by semantic at link time whatever order each declares them in.
std::string VaryingName(const char* semantic, unsigned location) {
    if (!semantic || !*semantic) return "vary" + std::to_string(location);
    std::string name = "vary_";
    for (const char* c = semantic; *c; ++c) name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return name;
}

// Names the stage's varyings (vertex outputs or pixel inputs) by semantic and
// drops their locations (which glslang numbers in declaration order), noting
// each in the trailer for reflection.
void NameVaryings(spvc_compiler compiler, spvc_resources resources, spvc_resource_type type, const char* tag,
                  std::string& trailer) {
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        unsigned location = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation);
        const char* semantic = spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic);
        std::string name = VaryingName(semantic, location);
        spvc_compiler_set_name(compiler, list[i].id, name.c_str());
        if (semantic && *semantic) spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
        trailer += std::string("//@") + tag + " " + name + " " + (semantic && *semantic ? semantic : "NONE") + "\n";
    }
}

void Fail(ID3DBlob** errors, const std::string& text) {
    if (errors) *errors = D3D10MakeBlob(text.c_str(), text.size() + 1);
}


bool ToSpirv(const std::string& hlsl, EShLanguage stage, std::vector<uint32_t>& spirv, std::string& log) {
    glslang::TShader shader(stage);
    const char* text = hlsl.c_str();
    int length = static_cast<int>(hlsl.size());
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setAutoMapLocations(true);
    // Keeps each input's semantic in the code, for matching input layouts.
    shader.setEnvTargetHlslFunctionality1();
    EShMessages messages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        log = shader.getInfoLog();
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        log = program.getInfoLog();
        return false;
    }
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv);
    return true;
}

bool ToGlsl(const std::vector<uint32_t>& spirv, bool vertex, std::string& glsl, std::string& log) {
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) return false;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    bool ok = spvc_context_parse_spirv(context, spirv.data(), spirv.size(), &ir) == SPVC_SUCCESS &&
              spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                           &compiler) == SPVC_SUCCESS;
    std::string trailer;
    if (ok) {
        spvc_compiler_options options = nullptr;
        spvc_compiler_create_compiler_options(compiler, &options);
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
        // Direct3D's clip space has z from 0 to 1; OpenGL's from -1 to 1.
        if (vertex) spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FIXUP_DEPTH_CONVENTION, SPVC_TRUE);
        spvc_compiler_install_compiler_options(compiler, options);

        // GLSL has no separate samplers: pair each texture with its sampler.
        spvc_compiler_build_combined_image_samplers(compiler);
        const spvc_combined_image_sampler* pairs = nullptr;
        size_t pairCount = 0;
        spvc_compiler_get_combined_image_samplers(compiler, &pairs, &pairCount);
        for (size_t i = 0; i < pairCount; ++i) {
            unsigned unit = spvc_compiler_get_decoration(compiler, pairs[i].image_id, SpvDecorationBinding);
            std::string name = "tex_unit" + std::to_string(unit);
            spvc_compiler_set_name(compiler, pairs[i].combined_id, name.c_str());
            trailer += "//@sampler " + name + " " + std::to_string(unit) + "\n";
        }

        spvc_resources resources = nullptr;
        spvc_compiler_create_shader_resources(compiler, &resources);
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            unsigned binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
            // The block's type name is what GLSL links blocks by.
            std::string name = spvc_compiler_get_name(compiler, list[i].base_type_id);
            trailer += "//@block " + name + " " + std::to_string(binding) + "\n";
        }
        if (vertex) {
            NameVaryings(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, "output", trailer);
            spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                unsigned location = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation);
                std::string name = "attr" + std::to_string(location);
                const char* semantic =
                    spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic);
                spvc_compiler_set_name(compiler, list[i].id, name.c_str());
                trailer += "//@input " + name + " " + (semantic && *semantic ? semantic : "NONE") + "\n";
            }
        } else {
            NameVaryings(compiler, resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, "varying", trailer);
        }
        const char* source = nullptr;
        ok = spvc_compiler_compile(compiler, &source) == SPVC_SUCCESS;
        if (ok) {
            glsl = source;
            // Render targets keep Direct3D's row order, which is upside down
            // to OpenGL's: the device flips clip-space y through this factor
            // when it draws into one (1 for the window).
            static const char kMain[] = "void main()";
            size_t at = vertex ? glsl.find(kMain) : std::string::npos;
            if (at != std::string::npos) {
                glsl.replace(at, sizeof kMain - 1, "void d3d_stage_main()");
                glsl +=
                    std::string("uniform float ") + D3D10_GL_FLIP_UNIFORM +
                    " = 1.0;\nvoid main()\n{\n    d3d_stage_main();\n    gl_Position.y *= " + D3D10_GL_FLIP_UNIFORM +
                    ";\n}\n";
            }
            glsl += trailer;
        }
    }
    if (!ok) log = spvc_context_get_last_error_string(context);
    spvc_context_destroy(context);
    return ok;
}

// What one compile's process may use before it is stopped: a minute of
// processor time, some hundred times what the largest real shader needs in
// a sanitizer build, whatever the wall clock says on a busy machine.
const D3DCompileLimits kCompileLimits;

// HLSL source through both compilers; the GLSL (or the failing one's log)
// in text.
bool Compile(const std::string& hlsl, bool vertex, std::string& text) {
    std::vector<uint32_t> spirv;
    if (!ToSpirv(hlsl, vertex ? EShLangVertex : EShLangFragment, spirv, text)) return false;
    return ToGlsl(spirv, vertex, text, text);
}

// glslang's process-wide tables are set up once and kept, and each stage's
// built-in symbols are made here by compiling a known source, so that every
// compile's child inherits them instead of building them again.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        glslang::InitializeProcess();
        std::string text;
        Compile("float4 main(float4 p : POSITION) : SV_Position { return p; }", true, text);
        Compile("float4 main() : SV_Target { return float4(0, 0, 0, 1); }", false, text);
    });
}

// The answers of finished compiles (a crash or a hang says nothing about the
// source for certain, so it is not kept), by stage and source; emptied when
// it holds many, which only sources made on the fly would do. Answers known
// ahead are a table of their own, never emptied.
class AnswerCache {
public:
    bool Find(bool vertex, const std::string& hlsl, D3DCompileApartResult& out) {
        std::lock_guard<std::mutex> guard(mLock);
        auto key = std::make_pair(vertex, hlsl);
        auto known = mKnown.find(key);
        if (known != mKnown.end()) {
            out = known->second;
            return true;
        }
        auto found = mAnswers.find(key);
        if (found == mAnswers.end()) return false;
        out = found->second;
        return true;
    }
    bool Known(bool vertex, const std::string& hlsl) {
        std::lock_guard<std::mutex> guard(mLock);
        return mKnown.count(std::make_pair(vertex, hlsl)) != 0;
    }
    void Know(bool vertex, const std::string& hlsl, const std::string& code) {
        D3DCompileApartResult answer;
        answer.finished = true;
        answer.ok = true;
        answer.text = code;
        std::lock_guard<std::mutex> guard(mLock);
        mKnown[std::make_pair(vertex, hlsl)] = std::move(answer);
    }
    void Keep(bool vertex, const std::string& hlsl, const D3DCompileApartResult& answer) {
        if (!answer.finished) return;
        std::lock_guard<std::mutex> guard(mLock);
        if (mAnswers.size() >= kMost) mAnswers.clear();
        mAnswers[std::make_pair(vertex, hlsl)] = answer;
    }

private:
    static constexpr size_t kMost = 256;
    std::mutex mLock;
    std::map<std::pair<bool, std::string>, D3DCompileApartResult> mAnswers;
    std::map<std::pair<bool, std::string>, D3DCompileApartResult> mKnown;
};

AnswerCache& Answers() {
    static AnswerCache* cache = new AnswerCache;  // kept to the end, for compiles in exit handlers
    return *cache;
}

void StartServer(const std::vector<D3DCompileSource>& ahead, bool setUpNow) {
    D3DCompileServerStart(InitOnce, Compile, kCompileLimits, ahead, setUpNow);
}

}  // namespace

void D3DCompilerPrepare(const char* const* vertexSources, const char* const* pixelSources) {
    std::vector<D3DCompileSource> ahead;
    bool named = false;
    for (bool vertex : {true, false}) {
        for (const char* const* s = vertex ? vertexSources : pixelSources; s && *s; ++s) {
            named = true;
            if (!Answers().Known(vertex, *s)) ahead.emplace_back(*s, vertex);
        }
    }
    // Every source named has its answer: the server is forked now all the
    // same (a fork later, beside the game's other threads, could copy a lock
    // one of them holds), and sets the compiler up only for a first compile.
    StartServer(ahead, !(named && ahead.empty()));
}

void D3DCompilerKnowAnswer(const char* source, bool vertex, const char* code) {
    if (source && code) Answers().Know(vertex, source, code);
}

bool D3DCompilerKnowsAnswer(const char* source, bool vertex) { return source && Answers().Known(vertex, source); }

HRESULT D3DCompile(const void* source, SIZE_T length, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR entryPoint,
                   LPCSTR target, UINT, UINT, ID3DBlob** code, ID3DBlob** errors) {
    if (code) *code = nullptr;
    if (errors) *errors = nullptr;
    if (!source || length == 0 || !code || !target) {
        Fail(errors, "error: empty shader source\n");
        return E_INVALIDARG;
    }
    if (!entryPoint || std::strcmp(entryPoint, "main") != 0) {
        Fail(errors, "error: only the entry point \"main\" is supported\n");
        return E_INVALIDARG;
    }
    bool vertex = std::strcmp(target, "vs_4_0") == 0;
    if (!vertex && std::strcmp(target, "ps_4_0") != 0) {
        Fail(errors, std::string("error: unsupported target ") + target + "\n");
        return E_INVALIDARG;
    }
    const std::string hlsl(static_cast<const char*>(source), length);
    D3DCompileApartResult compiled;
    if (!Answers().Find(vertex, hlsl, compiled)) {
        if (!D3DCompileServerRun(hlsl, vertex, compiled)) {
            InitOnce();
            compiled = D3DCompileApart([&](std::string& text) { return Compile(hlsl, vertex, text); }, kCompileLimits);
        }
        Answers().Keep(vertex, hlsl, compiled);
    }
    if (!compiled.finished) {
        Fail(errors, "error: " + compiled.text + " on this source\n");
        return E_FAIL;
    }
    if (!compiled.ok) {
        Fail(errors, compiled.text);
        return E_FAIL;
    }
    *code = D3D10MakeBlob(compiled.text.c_str(), compiled.text.size() + 1);
    return S_OK;
}
