// The code of the debug interface's Direct3D 10 program, compiled when the
// engine was built (the compile-ahead tool with tools/ui_dx10_ahead.cpp
// writes the table), so that a game's debug interface compiles no HLSL.
#pragma once

#include <cstddef>

#include "jb-gfx/JBGfxDX10BuiltinCode.h"

// The table, one row per source and stage.
const JBGfxDX10CompiledSource* RUDOImGuiDX10Code(size_t& count);

// Every row of the table as a known answer of the compiler: called before
// the program is made on the Direct3D 10 device.
void RUDOImGuiKnowDX10Code();
