// A Direct3D 10 device and swap chain over the OpenGL 3.3 context of an SDL
// window, so that the Direct3D 10 backend draws real pixels here.
//
// Buffers and textures are OpenGL objects; views name their texture;
// state objects are plain descriptors applied at each draw; input layouts
// are matched to the vertex shader's inputs by semantic, and varyings meet
// by semantic too; shaders are the GLSL that D3DCompile produced, linked
// per vertex/pixel pair on first use (a failed compile or link prints the
// driver's log). Up to eight render targets, each with its own blend
// enable and write mask.
//
// Rows: every texture keeps Direct3D's order (row 0 is the top row, as
// uploaded, sampled, rendered and read back). The window is shown as
// OpenGL lays it out, so for the back buffer the viewport and scissor
// rectangles are flipped; for a texture target the vertex stage flips
// clip-space y instead (and the winding with it).
//
// Each draw sends only the state that differs from what the device last
// sent.
//
// Limits: one array slice; mip levels are uploaded and sampled, never
// rendered to.
#pragma once

#include "d3d10/D3D10.h"

struct SDL_Window;

// Creates the OpenGL 3.3 core context on the window (made with
// SDL_WINDOW_OPENGL), the device and the swap chain; S_OK or E_FAIL.
HRESULT D3D10CreateGLDeviceAndSwapChain(SDL_Window* window, UINT syncInterval, IDXGISwapChain** swapChain,
                                        ID3D10Device** device);

// The device sends OpenGL only the state that changed since its last draw,
// so it takes the context's state for its own. A caller that also draws
// with OpenGL on the same context tells it before the device draws again.
void D3D10GLDeviceStateLost(ID3D10Device* device);
