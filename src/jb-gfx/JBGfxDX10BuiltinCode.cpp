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

void JBGfxDX10KnowBuiltinCode() {
    for (const JBGfxDX10CompiledSource& row : kBuiltinCode) D3DCompilerKnowAnswer(row.hlsl, row.vertex, row.code);
}
