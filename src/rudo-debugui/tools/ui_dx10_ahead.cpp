// The debug interface's Direct3D 10 program, for its compile-ahead tool.
#include "jb-gfx/tools/DX10CompileAhead.h"
#include "rudo-debugui/RUDOImGuiShaderSources.h"

std::vector<JBGfxDX10ShaderSource> DX10CompileAheadSources() { return RUDOImGuiDX10Sources(); }
