// The code of the Direct3D 10 device's built-in programs, compiled when the
// engine was built (tools/dx10_compile_ahead.cpp writes the table): a game's
// start-up hands it to the layer's compiler, which then answers those
// sources without compiling them in the game's process.
#pragma once

#include <cstddef>

struct JBGfxDX10CompiledSource {
    bool vertex;
    const char* hlsl;
    const char* code;  // what D3DCompile gives for hlsl
};

// The table, one row per built-in source and stage.
const JBGfxDX10CompiledSource* JBGfxDX10BuiltinCode(size_t& count);

// Every row of a table of code compiled ahead as a known answer of the
// compiler (D3DCompilerKnowAnswer).
void JBGfxDX10KnowCode(const JBGfxDX10CompiledSource* rows, size_t count);

// Every row of the table as a known answer of the compiler
// (D3DCompilerKnowAnswer): called before the first compile.
void JBGfxDX10KnowBuiltinCode();
