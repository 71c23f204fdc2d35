// The debug interface's Direct3D 10 program is compiled when the engine is
// built: its table holds, for each of its sources, what the compiler gives
// for it, and the interface made on the Direct3D 10 device hands the table
// to the compiler (ui_pixels_test.cpp checks that on a real window).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d10/D3DCompiler.h"
#include "rudo-debugui/RUDOImGuiDX10Code.h"
#include "rudo-debugui/RUDOImGuiShaderSources.h"

namespace {

// In a fresh process, where nothing has told the compiler the table yet,
// so that each compile is a real one. The exit code names the first check
// that failed.
[[noreturn]] void UiCodeIsWhatTheCompilerGivesRun() {
    size_t count = 0;
    const JBGfxDX10CompiledSource* rows = RUDOImGuiDX10Code(count);
    const auto sources = RUDOImGuiDX10Sources();
    if (count != sources.size() || count != 2) std::exit(2);
    for (const JBGfxDX10ShaderSource& source : sources) {
        if (D3DCompilerKnowsAnswer(source.hlsl, source.vertex)) std::exit(3);
        const JBGfxDX10CompiledSource* row = nullptr;
        for (size_t i = 0; i < count; ++i)
            if (rows[i].vertex == source.vertex && std::strcmp(rows[i].hlsl, source.hlsl) == 0) row = &rows[i];
        if (!row) std::exit(4);
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        if (D3DCompile(source.hlsl, std::strlen(source.hlsl), nullptr, nullptr, nullptr, "main",
                       source.vertex ? "vs_4_0" : "ps_4_0", 0, 0, &code, &errors) != S_OK)
            std::exit(5);
        if (std::string(static_cast<const char*>(code->GetBufferPointer())) != row->code) std::exit(6);
        code->Release();
        if (errors) errors->Release();
    }
    RUDOImGuiKnowDX10Code();
    for (const JBGfxDX10ShaderSource& source : sources)
        if (!D3DCompilerKnowsAnswer(source.hlsl, source.vertex)) std::exit(7);
    std::exit(0);
}

TEST(UiDX10Code, IsWhatTheCompilerGivesForEachOfItsSources) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(UiCodeIsWhatTheCompilerGivesRun(), testing::ExitedWithCode(0), "");
}

}  // namespace
