// The Direct3D 10 device's built-in programs, for its compile-ahead tool.
#include "jb-gfx/tools/DX10CompileAhead.h"

std::vector<JBGfxDX10ShaderSource> DX10CompileAheadSources() { return JBGfxDX10AllBuiltinSources(); }
