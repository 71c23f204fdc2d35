// Viewport, camera and world-to-window matrices against GLM's own builders
// (frustum and ortho, in both clip-depth conventions), the inverses built
// directly against GLM's inverse, the round trip window -> world -> window,
// parallax, and the view of the graphics state set from them.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

// Our row-vector matrices are stored as JBMatrix4x4 stores the column-vector
// matrix of the same map, which is exactly GLM's storage of its matrix.
glm::mat4 VmGlm(const JBMatrix4x4& m) { return glm::make_mat4(m.m); }

void VmExpectNear(const JBMatrix4x4& got, const glm::mat4& want, const char* what, float tol = 1e-5f) {
    const float* w = glm::value_ptr(want);
    for (int i = 0; i < 16; ++i) {
        float scale = std::max(1.0f, std::fabs(w[i]));
        EXPECT_NEAR(got.m[i], w[i], tol * scale) << what << " element " << i;
    }
}

// p * M for our row-vector reading: GLM's M * p.
glm::vec4 VmApply(const JBMatrix4x4& m, float x, float y, float z) { return VmGlm(m) * glm::vec4(x, y, z, 1.0f); }

class ViewMatricesTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        render = RUDORenderMgr::Affirm();
        RUDONodeMgr::Affirm();
    }
    void TearDown() override {
        for (RUDOLuaObject* o : held) o->Release();
        RudoLuaTest::TearDown();
    }
    template <class T>
    T* Make() {
        T* t = new T;
        t->Retain();
        held.push_back(t);
        return t;
    }
    RUDORenderMgr* render = nullptr;
    std::vector<RUDOLuaObject*> held;
};

struct VmViewportCase {
    float x0, y0, x1, y1;  // as setSize stores them (may be reversed)
    float spanX, spanY;    // setScale
    float offX, offY, rotDeg;
};

const VmViewportCase kVmViewports[] = {
    {0, 0, 1, 1, 1, 1, 0, 0, 0},                 // the defaults
    {0, 0, 1280, 720, 640, 0, 0, 0, 0},          // one span: the aspect kept
    {10, 20, 110, 220, 50, 40, 0.25f, -0.5f, 30},
    {100, 50, 0, 0, 20, 10, -1, 1, -75},         // reversed rectangle
    {0, 0, 320, 200, 0, 0, 0, 0, 0},             // no span: a unit per pixel
};

// The viewport's world to clip as GLM builds it: rotate by -r, scale to
// clip over the half sizes shown, offset; z by the convention.
glm::mat4 VmViewportExpected(const VmViewportCase& c, bool d3d) {
    float w = std::fabs(c.x1 - c.x0), h = std::fabs(c.y1 - c.y0);
    float px, py;
    if (c.spanX != 0 && c.spanY != 0) {
        px = w / c.spanX;
        py = h / c.spanY;
    } else {
        float u = 1;
        if (c.spanX != 0) u = w / c.spanX;
        if (c.spanY != 0) u = h / c.spanY;
        px = py = u;
    }
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(c.offX, c.offY, d3d ? 0.5f : 0.0f));
    m = glm::scale(m, glm::vec3(2 / w * px, 2 / h * py, d3d ? 0.5f : -1.0f));
    m = glm::rotate(m, glm::radians(-c.rotDeg), glm::vec3(0, 0, 1));
    return m;
}

TEST_F(ViewMatricesTest, ViewportMatricesMatchGlmInBothConventions) {
    for (int d3d = 0; d3d < 2; ++d3d) {
        render->mProjectionConvention = d3d;
        for (const VmViewportCase& c : kVmViewports) {
            RUDOViewport* vp = Make<RUDOViewport>();
            vp->Init(c.x0, c.y0, c.x1, c.y1);
            vp->SetScale(c.spanX, c.spanY);
            vp->mClipOffset = {c.offX, c.offY};
            vp->mRotation = c.rotDeg;
            glm::mat4 want = VmViewportExpected(c, d3d);
            VmExpectNear(vp->MakeWorldToClipMtx(), want, "world to clip");
            VmExpectNear(vp->MakeClipToWorldMtx(), glm::inverse(want), "clip to world", 1e-4f);
            float w = std::fabs(c.x1 - c.x0), h = std::fabs(c.y1 - c.y0);
            glm::mat4 toWnd = glm::translate(glm::mat4(1.0f), glm::vec3(c.x0 + w / 2, c.y0 + h / 2, 0)) *
                              glm::scale(glm::mat4(1.0f), glm::vec3(w / 2, -h / 2, 1));
            VmExpectNear(vp->MakeClipToWindowMtx(), toWnd, "clip to window");
            VmExpectNear(vp->MakeWindowToClipMtx(), glm::inverse(toWnd), "window to clip", 1e-4f);
            // Clip (-1, 1) is the rectangle's stored minimum corner, (1, -1) the other.
            glm::vec4 tl = VmApply(vp->MakeClipToWindowMtx(), -1, 1, 0);
            EXPECT_NEAR(tl.x, c.x0, 1e-3f);
            EXPECT_NEAR(tl.y, c.y0, 1e-3f);
        }
    }
    render->mProjectionConvention = 0;
    // Edge cases of the defaults and spans.
    RUDOViewport* vp = Make<RUDOViewport>();
    EXPECT_EQ(vp->GetPixelsPerUnit().x, 1.0f);
    vp->Init(0, 0, 1280, 720);
    vp->SetScale(640, 0);
    EXPECT_EQ(vp->GetPixelsPerUnit().x, 2.0f);
    EXPECT_EQ(vp->GetPixelsPerUnit().y, 2.0f);
}

TEST_F(ViewMatricesTest, CameraProjectionsMatchGlmFrustumAndOrtho) {
    RUDOViewport* vp = Make<RUDOViewport>();
    vp->Init(0, 0, 400, 200);
    vp->SetScale(40, 20);  // 10 pixels per unit
    RUDOCamera* cam = Make<RUDOCamera>();
    cam->mNearPlane = 2;
    cam->mFarPlane = 500;
    cam->mFieldOfView = 70;
    for (int d3d = 0; d3d < 2; ++d3d) {
        render->mProjectionConvention = d3d;
        float n = 2, f = 500;
        float t = std::tan(glm::radians(70.0f) * 0.5f);
        float xr = t * n * 10, yt = t * n / 2 * 10;
        cam->mCameraType = RUDOCamera::CAMERA_TYPE_3D;
        glm::mat4 persp = d3d ? glm::frustumRH_ZO(-xr, xr, -yt, yt, n, f) : glm::frustumRH_NO(-xr, xr, -yt, yt, n, f);
        VmExpectNear(cam->MakeProjMtx(*vp), persp, "3D");
        // Near plane to the near depth, far plane to 1.
        glm::vec4 nearP = VmApply(cam->MakeProjMtx(*vp), 0, 0, -n), farP = VmApply(cam->MakeProjMtx(*vp), 0, 0, -f);
        EXPECT_NEAR(nearP.z / nearP.w, d3d ? 0.0f : -1.0f, 1e-4f);
        EXPECT_NEAR(farP.z / farP.w, 1.0f, 1e-4f);
        cam->mCameraType = RUDOCamera::CAMERA_TYPE_ORTHO;
        glm::mat4 ortho = d3d ? glm::orthoRH_ZO(-20.0f, 20.0f, -10.0f, 10.0f, n, f)
                              : glm::orthoRH_NO(-20.0f, 20.0f, -10.0f, 10.0f, n, f);
        VmExpectNear(cam->MakeProjMtx(*vp), ortho, "ortho");
        cam->mCameraType = RUDOCamera::CAMERA_TYPE_WINDOW;
        glm::mat4 window = glm::scale(glm::mat4(1.0f), glm::vec3(2 / 40.0f, 2 / 20.0f, -1));
        VmExpectNear(cam->MakeProjMtx(*vp), window, "window");
    }
    // A window camera equals the viewport's own projection under convention 0.
    render->mProjectionConvention = 0;
    VmExpectNear(cam->MakeProjMtx(*vp), VmGlm(vp->MakeWorldToClipMtx()), "window camera = viewport");
    cam->mCameraType = RUDOCamera::CAMERA_TYPE_3D;
    cam->mFieldOfView = 90;
    EXPECT_NEAR(cam->GetFocalLength(800), 400.0f, 1e-3f);
    cam->mCameraType = RUDOCamera::CAMERA_TYPE_ORTHO;
    EXPECT_EQ(cam->GetFocalLength(800), 0.0f);
}

TEST_F(ViewMatricesTest, WorldToWindowRoundTripsAndParallaxScalesOnlyTheTranslation) {
    RUDOViewport* vp = Make<RUDOViewport>();
    vp->Init(20, 10, 340, 250);
    vp->SetScale(32, 24);
    vp->mRotation = 15;
    vp->mClipOffset = {0.1f, -0.2f};
    RUDOCamera* cam = Make<RUDOCamera>();
    cam->SetLoc(100, -40, 0);
    cam->SetRot(0, 0, 20);
    cam->SetScl(2, 2, 1);
    cam->ForceUpdate();
    JBMetaAffine3D<float> layer;
    layer.Ident();
    layer.m[9] = 7;  // the layer moved 7 pixels right
    JBMetaVec3D<float> one{1, 1, 1};
    JBMatrix4x4 toWnd = RUDOViewProj::MakeWorldToWndMtx(vp, cam, layer, one);
    JBMatrix4x4 toWorld = RUDOViewProj::MakeWndToWorldMtx(vp, cam, layer, one);
    // GLM: view = inverse of the camera's transform, then proj, clip to window, layer.
    glm::mat4 camM = glm::translate(glm::mat4(1.0f), glm::vec3(100, -40, 0)) *
                     glm::rotate(glm::mat4(1.0f), glm::radians(20.0f), glm::vec3(0, 0, 1)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1));
    glm::mat4 want = glm::translate(glm::mat4(1.0f), glm::vec3(7, 0, 0)) * VmGlm(vp->MakeClipToWindowMtx()) *
                     VmGlm(cam->MakeProjMtx(*vp)) * glm::inverse(camM);
    VmExpectNear(toWnd, want, "world to window", 1e-4f);
    for (float x : {-50.0f, 0.0f, 123.0f})
        for (float y : {-30.0f, 5.0f, 77.0f}) {
            glm::vec4 wnd = VmApply(toWnd, x, y, 0);
            glm::vec4 back = VmApply(toWorld, wnd.x, wnd.y, wnd.z);
            EXPECT_NEAR(back.x, x, 1e-2f);
            EXPECT_NEAR(back.y, y, 1e-2f);
        }
    // No camera, no rotation or offset: the world origin is the rectangle's centre.
    RUDOViewport* plain = Make<RUDOViewport>();
    plain->Init(0, 0, 200, 100);
    plain->SetScale(200, 100);
    JBMetaAffine3D<float> ident;
    ident.Ident();
    glm::vec4 c = VmApply(RUDOViewProj::MakeWorldToWndMtx(plain, nullptr, ident, one), 0, 0, 0);
    EXPECT_NEAR(c.x, 100, 1e-4f);
    EXPECT_NEAR(c.y, 50, 1e-4f);
    // Parallax 0.5: a camera moved to (100, 0) moves the content 50 units.
    RUDOCamera* moved = Make<RUDOCamera>();
    moved->SetLoc(100, 0, 0);
    moved->ForceUpdate();
    JBMetaVec3D<float> half{0.5f, 0.5f, 1};
    glm::vec4 full = VmApply(RUDOViewProj::MakeViewMtx(moved, one), 0, 0, 0);
    glm::vec4 par = VmApply(RUDOViewProj::MakeViewMtx(moved, half), 0, 0, 0);
    EXPECT_NEAR(full.x, -100, 1e-4f);
    EXPECT_NEAR(par.x, -50, 1e-4f);
}

TEST_F(ViewMatricesTest, SetViewProjWritesTheFourMatricesAndOnlyWhenChanged) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Affirm();
    RUDOGfxStateCPUCache& cpu = gfx->GetGfxState();
    RUDOViewport* vp = Make<RUDOViewport>();
    vp->Init(0, 0, 200, 100);
    vp->SetScale(20, 10);
    RUDOCamera* cam = Make<RUDOCamera>();
    cam->SetLoc(3, 4, 0);
    cam->ForceUpdate();
    RUDOCamera* debugCam = Make<RUDOCamera>();
    debugCam->SetLoc(-5, 0, 0);
    debugCam->ForceUpdate();
    JBMetaVec3D<float> par{0.5f, 1, 1};
    cpu.SetViewProj(vp, cam, nullptr, par);
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX),
                 glm::translate(glm::mat4(1.0f), glm::vec3(-1.5f, -4, 0)), "world to view");
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX), VmGlm(cam->MakeProjMtx(*vp)), "view to clip");
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::CLIP_TO_WINDOW_MTX), VmGlm(vp->MakeWorldToClipMtx()), "id 0");
    glm::mat4 display = VmGlm(cam->MakeProjMtx(*vp)) * glm::translate(glm::mat4(1.0f), glm::vec3(-1.5f, -4, 0));
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_DISPLAY_MTX), display, "display");
    // The same view again marks nothing stale.
    cpu.GetMtx(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    uint64_t before = cpu.GetStaleMask();
    cpu.SetViewProj(vp, cam, nullptr, par);
    EXPECT_EQ(cpu.GetStaleMask(), before);
    // A debug camera changes only the display.
    cpu.SetViewProj(vp, cam, debugCam, par);
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX),
                 glm::translate(glm::mat4(1.0f), glm::vec3(-1.5f, -4, 0)), "world to view kept");
    glm::mat4 fromDebug = VmGlm(debugCam->MakeProjMtx(*vp)) * glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0));
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::WORLD_TO_DISPLAY_MTX), fromDebug, "debug display");
    // Nothing at all: identities.
    cpu.SetViewProj(nullptr, nullptr, nullptr, par);
    VmExpectNear(cpu.GetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX), glm::mat4(1.0f), "identity");
}

}  // namespace
