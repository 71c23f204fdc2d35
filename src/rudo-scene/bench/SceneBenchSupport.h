// What the scene benches share: a texture made from pixels in memory, the
// engine context with the scene classes published on the OpenGL 3 device,
// the frame loop's figures, and the peer engine's run (its ms per frame).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

namespace scenebench {

// An RGBA texture of the pixels a derived class fills in its constructor,
// sampled with `filter` and clamped at its edges (the peer's own settings
// for the same picture).
class PixelTexture : public RUDOTextureBase {
public:
    PixelTexture(uint32_t w, uint32_t h, JGLEnum filter = JGL_SAMPLE_NEAREST) : mPixels(size_t(w) * h * 4) {
        JB_RTTI_INIT(RUDOTextureBase);
        mMinFilter = mMagFilter = filter;
        mWidth = w;
        mHeight = h;
    }
    ~PixelTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        JBGfx* gfx = ActiveGfx();
        JBGfxTextureDesc desc;
        desc.width = mWidth;
        desc.height = mHeight;
        desc.internalFormat = JGL_PIXEL_FORMAT_RGBA;
        desc.minFilter = desc.magFilter = mMinFilter;
        mTexture = gfx->CreateTexture(desc);
        struct Bytes : JBSharedConstBuffer {
            const std::vector<uint8_t>* p;
            const void* GetConstBuffer() override { return p->data(); }
            uint64_t GetSize() override { return p->size(); }
        };
        Bytes* bytes = new Bytes();
        bytes->p = &mPixels;
        bytes->Retain();
        gfx->BindTexture(mTexture.Resource());
        gfx->AllocateTexture(mTexture.Resource(), bytes, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        bytes->Release();
        // The device takes the sampling state apart from the creation.
        return OnGPUUpdate();
    }
    std::vector<uint8_t> mPixels;
};

// The 1280x720 OpenGL 3.3 window without vsync (under Xvfb when there is
// no display); false, with the reason printed, when there is none.
inline bool OpenWindow(const char* title, jbtest::GLWindow& gl) {
    return jbtest::OpenBenchWindow(gl, title, title, 1280, 720);
}

// One frame: the script's "step" and the node update (added to sim), then
// the render table drawn up to the finished buffer swap (added to draw).
inline void TimedFrame(lua_State* L, SDL_Window* window, double& sim, double& draw) {
    auto t0 = jbbench::Clock::now();
    lua_getglobal(L, "step");
    lua_pcall(L, 0, 0, 0);
    RUDONodeMgr::Get()->Update();
    auto t1 = jbbench::Clock::now();
    RUDORenderMgr::Get()->Render();
    SDL_GL_SwapWindow(window);
    glFinish();
    auto t2 = jbbench::Clock::now();
    sim += jbbench::Seconds(t0, t1);
    draw += jbbench::Seconds(t1, t2);
}

// A fresh context with the runtime open and the graphics managers on the
// OpenGL 3 device, sized w x h; the classes are published by the caller.
inline JBContext* OpenContext(int w, int h) {
    JBContext* context = jbtest::OpenBenchContext();
    jbtest::StartGL3Drawing(w, h);
    RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    return context;
}

// Runs the scene chunk with one number argument; false (and the error
// printed) when it fails.
inline bool RunScene(lua_State* L, const char* chunk, double arg) {
    if (luaL_loadstring(L, chunk) != 0) {
        std::printf("scene: %s\n", lua_tostring(L, -1));
        return false;
    }
    lua_pushnumber(L, arg);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        std::printf("scene: %s\n", lua_tostring(L, -1));
        return false;
    }
    return true;
}

// The peer's ms per frame for `args` after its bench folder, or a negative
// number when it did not run (JB_PEER_PROGRAM, default "love").
inline double PeerMsPerFrame(const char* dir, const std::string& args) {
    const char* program = std::getenv("JB_PEER_PROGRAM");
    std::string cmd = std::string(program ? program : "love") + " " + dir + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double ms = -1;
    while (std::fgets(line, sizeof line, p)) {
        const char* at = std::strstr(line, "ms/frame=");
        if (at) ms = std::atof(at + 9);
    }
    pclose(p);
    return ms;
}

}  // namespace scenebench
