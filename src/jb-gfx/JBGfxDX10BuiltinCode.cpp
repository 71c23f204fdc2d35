/*
 * Holds a table of built-in HLSL sources with their ahead-compiled code, and passes such rows to
 * the shader compiler as known answers, which has to happen before the first compile.
 */
#include "jb-gfx/JBGfxDX10BuiltinCode.h"

#include "d3d10/D3DCompiler.h"

namespace {

const JBGfxDX10CompiledSource kBuiltinCode[] = {
#include "JBGfxDX10BuiltinCode.inc"
};

}  // namespace

const JBGfxDX10CompiledSource* JBGfxDX10BuiltinCode(size_t& count) {
    count = sizeof kBuiltinCode / sizeof kBuiltinCode[0];
    return kBuiltinCode;
}

void JBGfxDX10KnowCode(const JBGfxDX10CompiledSource* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) D3DCompilerKnowAnswer(rows[i].hlsl, rows[i].vertex, rows[i].code);
}

void JBGfxDX10KnowBuiltinCode() { JBGfxDX10KnowCode(kBuiltinCode, sizeof kBuiltinCode / sizeof kBuiltinCode[0]); }
