// JBDX10RectClear: clears a box of the bound target. Direct3D 10's clears
// always clear the whole view, while the engine's clear (as OpenGL's) keeps
// to the scissor box: a layer with a scissor rectangle, or a view layer
// clearing its viewport, clears only there. So a clear cut by the scissor
// draws one triangle over the whole target, cut by the box as the scissor
// rectangle, writing the clear colour (through the colour write mask),
// depth 1 and stencil 0 (through the stencil write mask), with shaders,
// states and a vertex buffer of its own. It leaves the device's shaders,
// input layout, vertex buffer, topology, viewport, scissor rectangle and
// rasterizer, blend and depth-stencil states changed: the caller applies
// its own again before its next draw.
#pragma once

#include <cstdint>

#include "d3d10/D3D10.h"

class JBDX10RectClear {
public:
    JBDX10RectClear() = default;
    JBDX10RectClear(const JBDX10RectClear&) = delete;
    JBDX10RectClear& operator=(const JBDX10RectClear&) = delete;
    ~JBDX10RectClear();

    // Clears `box` (pixels of the bound target, y down) of a target of
    // `width` x `height` as `flags` (JBGFX_CLEAR_*) says. False when the
    // objects it needs could not be made (nothing is cleared then).
    bool Clear(ID3D10Device* device, const D3D10_RECT& box, uint32_t width, uint32_t height, uint32_t flags,
               const float colour[4], uint8_t colourMask, uint8_t stencilMask);
    // Drops the Direct3D objects (made again on the next clear).
    void Release();

private:
    bool Affirm(ID3D10Device* device);
    // The blend and depth-stencil states for these flags and masks, kept
    // until they change.
    void AffirmStates(ID3D10Device* device, uint32_t flags, uint8_t colourMask, uint8_t stencilMask);

    bool mFailed = false;
    ID3D10VertexShader* mVertexShader = nullptr;
    ID3D10PixelShader* mPixelShader = nullptr;
    ID3D10InputLayout* mInputLayout = nullptr;
    ID3D10Buffer* mVertices = nullptr;
    ID3D10RasterizerState* mRasterizer = nullptr;
    ID3D10BlendState* mBlend = nullptr;
    ID3D10DepthStencilState* mDepthStencil = nullptr;
    uint32_t mStateKey = 0xFFFFFFFFu;  // flags and masks the two states were made for
};
