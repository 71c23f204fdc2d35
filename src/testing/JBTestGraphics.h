// The graphics singletons over a GLWindow (JBTestGLWindow.h), for the tests
// and benches that draw through the engine: the managers a frame draws
// with, the backend chosen, a bench's engine context, and the textures the
// pixel tests draw with (a plain white one, and one of fixed texels).
// JBTestGLFixture.h is the test fixture made of these.
//
//     jbtest::GLWindow gl;
//     if (!jbtest::OpenBenchWindow(gl, "my_bench", "title", w, h)) return 1;
//     JBContext* context = jbtest::OpenBenchContext();
//     RUDOGfxMgr* mgr = jbtest::StartGL3Drawing(w, h);
//     ...
//     jbtest::CloseBenchContext(context);
#pragma once

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestGLWindow.h"

namespace jbtest {

// The managers a frame draws with, made in this order: render, node,
// graphics, material, shader and vertex format. Answers the graphics
// manager.
inline RUDOGfxMgr* AffirmDrawingMgrs() {
    RUDORenderMgr::Affirm();
    RUDONodeMgr::Affirm();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    return mgr;
}

// The OpenGL 3 device, selected for the graphics manager.
inline JBGfxDeviceGL3* SelectGL3() {
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
    return gl3;
}

// The backend on the window: OpenGL 3, or the Direct3D 10 layer through
// `dx10` (null when the layer refuses the window).
inline JBGfxDevice* SelectBackend(GfxBackend backend, const GLWindow& gl, DX10OnWindow& dx10) {
    if (backend == GfxBackend::GL3) return SelectGL3();
    return dx10.Select(gl.window, gl.Width(), gl.Height());
}

// A bench's engine context: the file system, a fresh context and the Lua
// runtime open, with its standard libraries unless `standardLibs` is false.
// Deleted by CloseBenchContext.
inline JBContext* OpenBenchContext(bool standardLibs = true) {
    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    if (standardLibs) runtime->OpenStandardLibs();
    return context;
}
inline void CloseBenchContext(JBContext* context) {
    RUDOLuaRuntime::Get()->Close();
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

// Drawing on OpenGL 3 into a buffer of width x height: the managers, the
// device selected, the context detected. Answers the graphics manager.
inline RUDOGfxMgr* StartGL3Drawing(int width, int height) {
    RUDOGfxMgr* mgr = AffirmDrawingMgrs();
    SelectGL3();
    mgr->OnContextDetected();
    mgr->SetBufferSize(width, height);
    return mgr;
}

// A 1 x 1 opaque white texture, made from an image and uploaded when first
// bound: the mesh and deck shaders multiply by their texture, so a white
// one stands in for none. Null when the image is refused.
inline JBStrongPtr<RUDOTexture> WhiteTexture() {
    RUDOImage* white = new RUDOImage();
    white->Init(1, 1, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    white->SetColor(0, 0, 0xFFFFFFFFu);
    JBStrongPtr<RUDOTexture> texture(new RUDOTexture());
    if (!texture->InitFromImage(white, "white", true)) return JBStrongPtr<RUDOTexture>();
    return texture;
}

// A texture of fixed RGBA texels, width x height, sampled nearest and made
// on the GPU from them (the texels outlive it): a pixel test computes its
// expectation from the texels. The class a test gives scripts derives from
// it, with its own face:
//
//     class MyWhite : public jbtest::TexelTexture {
//     public:
//         RUDO_LUA_FACTORY_CLASS(MyWhite)
//         MyWhite() : TexelTexture(jbtest::kWhiteTexel, 1, 1) { JB_RTTI_INIT(jbtest::TexelTexture); }
//     };
class TexelTexture : public RUDOTextureBase {
public:
    TexelTexture(const uint8_t* rgba, uint32_t width, uint32_t height) : mRGBA(rgba) {
        JB_RTTI_INIT(RUDOTextureBase);
        mMinFilter = mMagFilter = JGL_SAMPLE_NEAREST;
        mWidth = width;
        mHeight = height;
    }
    ~TexelTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        JBGfx* gfx = ActiveGfx();
        JBGfxTextureDesc desc;
        desc.width = mWidth;
        desc.height = mHeight;
        desc.internalFormat = JGL_PIXEL_FORMAT_RGBA;
        desc.minFilter = desc.magFilter = JGL_SAMPLE_NEAREST;
        mTexture = gfx->CreateTexture(desc);
        struct Bytes : JBSharedConstBuffer {
            const uint8_t* data;
            uint64_t size;
            Bytes(const uint8_t* d, uint64_t s) : data(d), size(s) {}
            const void* GetConstBuffer() override { return data; }
            uint64_t GetSize() override { return size; }
        };
        Bytes* bytes = new Bytes(mRGBA, static_cast<uint64_t>(mWidth) * mHeight * 4);
        bytes->Retain();
        gfx->BindTexture(mTexture.Resource());
        gfx->AllocateTexture(mTexture.Resource(), bytes, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        gfx->TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
        gfx->TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
        bytes->Release();
        return true;
    }

private:
    const uint8_t* mRGBA;
};

// The texel of a plain white TexelTexture: opaque white.
inline constexpr uint8_t kWhiteTexel[4] = {255, 255, 255, 255};

}  // namespace jbtest
