// A Direct3D 10 device and swap chain over the OpenGL 3.3 context of an SDL
// window, so that the Direct3D 10 backend draws real pixels here.
//
// Buffers and textures are OpenGL objects; views name their texture;
// state objects are plain descriptors applied at each draw; input layouts
// are matched to the vertex shader's inputs by semantic; shaders are the
// GLSL that D3DCompile produced, linked per vertex/pixel pair on first use.
// Direct3D's top-left window origin is turned into OpenGL's bottom-left
// one for viewports, scissor rectangles and read-back of the back buffer.
//
// Limits: one mip level and one array slice; read-back from the back
// buffer (offscreen targets read back in OpenGL's row order).
#pragma once

#include "d3d10/D3D10.h"

struct SDL_Window;

// Creates the OpenGL 3.3 core context on the window (made with
// SDL_WINDOW_OPENGL), the device and the swap chain; S_OK or E_FAIL.
HRESULT D3D10CreateGLDeviceAndSwapChain(SDL_Window* window, UINT syncInterval, IDXGISwapChain** swapChain,
                                        ID3D10Device** device);
