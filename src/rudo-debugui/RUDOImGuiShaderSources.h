// The debug interface's shaders, one pair per kind of device: positions in
// display pixels through the model-to-world and world-to-clip matrices;
// the atlas sampled and multiplied by the colour. The Direct3D 10 pair is
// compiled when the engine is built (RUDOImGuiDX10Code.h).
#pragma once

#include <vector>

#include "jb-gfx/JBGfxDX10ShaderSources.h"

extern const char* const kUiGL3Vertex;
extern const char* const kUiGL3Fragment;
extern const char* const kUiDX10Vertex;
extern const char* const kUiDX10Pixel;
extern const char* const kUiPlainVertex;
extern const char* const kUiPlainFragment;

// The Direct3D 10 pair, as the compile-ahead tool takes it.
std::vector<JBGfxDX10ShaderSource> RUDOImGuiDX10Sources();
