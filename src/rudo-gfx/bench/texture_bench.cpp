// Texture upload and frame grab throughput on the OpenGL 3 backend, each
// beside the raw OpenGL calls that do the same work, in one run:
//   upload: a texture made from a CPU image (RUDOTexture::InitFromImage,
//           created and released again) against glGenTextures +
//           glTexImage2D + glDeleteTextures of the same bytes;
//   grab:   RUDOFrameBuffer::GrabImage of a frame-buffer texture of the same
//           size into an image, with and without flip, against
//           glReadPixels of the same frame buffer into a buffer.
// Each timing ends with glFinish; the best of 5 runs taken in turn is kept.
//
// usage: rudo-gfx_texture_bench [side] [repeats]   (default 2048 and 10)
// (JB_BENCH_SMOKE set: 128 pixels and 2 repeats, a run check only)
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

namespace {

void TexBenchPrint(const char* what, double engine, const char* reference, double ref) {
    std::printf("%-40s engine %10.1f   %s %10.1f   ratio %.2f\n", what, engine, reference, ref, engine / ref);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int side = argc > 1 ? std::atoi(argv[1]) : smoke ? 128 : 2048;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : smoke ? 2 : 10;
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "texture_bench", "texture bench", 64, 64)) return 1;
    JBContext* context = jbtest::OpenBenchContext(false);
    // The memory report's lines of every upload would drown the figures.
    if (JBLog* log = JBLog::Current()) log->SetLevel(LOG_WARNING);
    RUDORenderMgr::Affirm();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    jbtest::SelectGL3();
    mgr->OnContextDetected();
    mgr->SetBufferSize(64, 64);

    // An RGBA image of side x side with a pattern in it.
    JBStrongPtr<RUDOImage> image(new RUDOImage());
    image->Init(static_cast<uint32_t>(side), static_cast<uint32_t>(side), JBColorFormat::RGBA_8888,
                RUDOImage::PIXEL_FMT_TRUECOLOR);
    uint8_t* px = static_cast<uint8_t*>(image->GetBitmapMutable());
    for (size_t i = 0, n = image->GetBitmapSize(); i < n; ++i) px[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    const double mib = static_cast<double>(image->GetBitmapSize()) / (1024.0 * 1024.0);
    std::printf("%d x %d RGBA (%.1f MiB); %d uploads or grabs per run, best of 5 runs taken in turn; MiB/s:\n", side,
                side, mib, repeats);

    // --- upload ---------------------------------------------------------------------
    JBStrongPtr<RUDOTexture> texture(new RUDOTexture());
    texture->SetFilter(JGL_SAMPLE_NEAREST);
    auto engineUpload = [&] {
        for (int i = 0; i < repeats; ++i) {
            texture->InitFromImage(image, "bench", false);
            texture->Affirm();
            texture->Clear();
            mgr->GetResourceClerk().DeleteQueuedHandles();
        }
        glFinish();
    };
    auto rawUpload = [&] {
        for (int i = 0; i < repeats; ++i) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->GetBitmap());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &name);
        }
        glFinish();
    };
    engineUpload();  // warm both paths once
    rawUpload();
    double te = 0, tr = 0;
    jbbench::BestPair(5, engineUpload, rawUpload, &te, &tr);
    TexBenchPrint("upload (MiB/s):", mib * repeats / te, "glTexImage2D", mib * repeats / tr);

    // --- grab ------------------------------------------------------------------------
    JBStrongPtr<RUDOFrameBufferTexture> target(new RUDOFrameBufferTexture());
    target->Init(static_cast<uint32_t>(side), static_cast<uint32_t>(side), JGL_PIXEL_FORMAT_RGBA8, 0, 0);
    target->AffirmBuffers();
    JBStrongPtr<RUDOImage> grabbed(new RUDOImage());
    std::vector<uint8_t> raw(static_cast<size_t>(side) * side * 4);
    const GLuint fbo = target->GetHandle().GetNativeName();
    auto engineGrab = [&](bool flip) {
        return [&, flip] {
            for (int i = 0; i < repeats; ++i) target->GrabImage(grabbed, 0, 0, side, side, flip);
            glFinish();
        };
    };
    auto rawGrab = [&] {
        for (int i = 0; i < repeats; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glFinish();
    };
    auto grabFlip = engineGrab(true), grabPlain = engineGrab(false);
    grabFlip();
    rawGrab();
    jbbench::BestPair(5, grabFlip, rawGrab, &te, &tr);
    TexBenchPrint("grab with flip (MiB/s):", mib * repeats / te, "glReadPixels", mib * repeats / tr);
    jbbench::BestPair(5, grabPlain, rawGrab, &te, &tr);
    TexBenchPrint("grab without flip (MiB/s):", mib * repeats / te, "glReadPixels", mib * repeats / tr);

    texture = nullptr;
    target = nullptr;
    grabbed = nullptr;
    image = nullptr;
    jbtest::CloseBenchContext(context);
    gl.Close();
    SDL_Quit();
    return 0;
}
