// dx10_compile_ahead: compiles built-in programs (the Direct3D 10 device's,
// the debug interface's) with the layer's HLSL compiler when the engine is
// built, and writes each source with its code as rows of a C++ table (a
// table file includes it: JBGfxDX10BuiltinCode.cpp, RUDOImGuiDX10Code.cpp),
// so that a game's start-up hands the compiler the answers instead of
// compiling them again in every process. Which sources: the list file the
// tool is built with (DX10CompileAhead.h; cmake/JBCompileAhead.cmake).
//
//   dx10_compile_ahead OUTPUT
//
// Exit status 0 when every source compiled and the table was written whole
// (to a file beside OUTPUT, then renamed over it), 1 otherwise, 2 for a
// usage error. A built-in source that does not compile fails the build.
// Each compile's process is limited only by the processor time it uses (a
// minute, far past any real shader: a hang), never by the wall clock, so a
// build on a busy machine waits for a slow compile instead of failing.
#include <cstdio>
#include <cstring>
#include <string>

#include "d3d10/D3DCompiler.h"
#include "jb-gfx/tools/DX10CompileAhead.h"

namespace {

// The text as a C++ string literal, one literal piece per line of it.
std::string Literal(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '\\' || u == '"') {
            out += '\\';
            out += *c;
        } else if (u == '\n') {
            out += c[1] ? "\\n\"\n    \"" : "\\n";
        } else if (u < 0x20 || u >= 0x7F) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", u);
            out += octal;
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::string table = "// Written by the build (dx10_compile_ahead): the built-in programs' code.\n";
    for (const JBGfxDX10ShaderSource& source : DX10CompileAheadSources()) {
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        const HRESULT result = D3DCompile(source.hlsl, std::strlen(source.hlsl), nullptr, nullptr, nullptr, "main",
                                          source.vertex ? "vs_4_0" : "ps_4_0", 0, 0, &code, &errors);
        if (FAILED(result) || !code) {
            std::fprintf(stderr, "dx10_compile_ahead: a built-in %s source does not compile:\n%s\n%s\n",
                         source.vertex ? "vertex" : "pixel", source.hlsl,
                         errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            return 1;
        }
        table += std::string("{") + (source.vertex ? "true" : "false") + ",\n    " + Literal(source.hlsl) + ",\n    " +
                 Literal(static_cast<const char*>(code->GetBufferPointer())) + "},\n";
        code->Release();
        if (errors) errors->Release();
    }
    const std::string partial = std::string(argv[1]) + ".partial";
    FILE* f = std::fopen(partial.c_str(), "wb");
    bool written = f && std::fwrite(table.data(), 1, table.size(), f) == table.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written || std::rename(partial.c_str(), argv[1]) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "dx10_compile_ahead: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
