// The sources a compile-ahead tool (dx10_compile_ahead.cpp) compiles: each
// tool is that file and one list file defining this function, from plain
// source texts alone.
#pragma once

#include <vector>

#include "jb-gfx/JBGfxDX10ShaderSources.h"

// Every source to compile once, with its stage.
std::vector<JBGfxDX10ShaderSource> DX10CompileAheadSources();
