// The graphics manager (context detection, error draining, the texture
// memory report, its script face), the pipeline clerk and the saved
// graphics-state frames.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "GfxStateTestSupport.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

using namespace gfxtest;

using GfxMgrTest = GfxStateTest;

// Runs the graphics manager against a fake device and reads the results from return values, the
// captured log, Lua globals and recorded lines. Context detection comes first for much of it: it
// creates the immediate interface that both pipelines then draw through, and before it LogErrors()
// asks the device nothing. The tests that need the manager's own interface clear the active one
// beforehand. The last test works on the state object alone, where setters change pending values,
// ApplyStateChanges() sends the differences, and PushState() and PopState() save and restore
// around them.
TEST_F(GfxMgrTest, ContextDetection) {
    mgr->SetActiveGfx(nullptr);  // the manager's own immediate interface from here on
    // More than the 32 units supported, so the warning and the clamp below both come into play.
    device->textureUnits = 48;
    RUDORegisterLuaClass<RUDOGfxMgr>();
    // The listener is set before the detection, so the count in the global shows each raised
    // event, the first one included.
    ASSERT_EQ(Run("detected = 0; RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_CONTEXT_DETECT, function() "
                  "detected = detected + 1 end)"),
              0);
    EXPECT_EQ(mgr->GetActiveGfx(), nullptr);
    EXPECT_FALSE(mgr->HasContext());
    BeginCapture();
    mgr->OnContextDetected();
    std::string log = EndCapture();
    EXPECT_TRUE(mgr->HasContext());
    EXPECT_EQ(device->inits, 1);
    ASSERT_NE(mgr->GetActiveGfx(), nullptr);
    EXPECT_EQ(mgr->GetActiveGfx(), mgr->GetImmediateGfx());
    EXPECT_EQ(mgr->GetPipelineClerk().SelectDrawingAPI(RUDOGfxMgr::LOADING_PIPELINE), mgr->GetImmediateGfx());
    EXPECT_EQ(mgr->GetPipelineClerk().SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), mgr->GetImmediateGfx());
    EXPECT_NE(log.find("Hardware textures units (48) exceed Rudo maximum supported texture units (32)"),
              std::string::npos)
        << log;
    // The state works with the smaller of 48 and 32, while the script call below still reports the
    // device's own 48.
    EXPECT_EQ(state->GetTextureUnits(), 32u);
    EXPECT_EQ(Global("detected"), 1);
    ASSERT_EQ(Run("assert(RUDOGfxMgr.getMaxTextureUnits() == 48); assert(RUDOGfxMgr.getMaxTextureSize() == 4096); "
                  "assert(RUDOGfxMgr.DRAWING_PIPELINE == 0 and RUDOGfxMgr.LOADING_PIPELINE == 1)"),
              0);
    // The built-in shaders exist; the default frame buffer took the bound one.
    EXPECT_NE(RUDOShaderMgr::Get(), nullptr);
    EXPECT_NE(RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::MESH_SHADER)->GetProgram(), nullptr);
    // The font effects program, which no device has sources for, is a
    // program like the others' for a game to load its own sources into;
    // until then it is never created.
    RUDOShaderProgram* effects = RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::FONT_EFFECTS_SHADER)->GetProgram();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects, RUDOShaderMgr::Get()->GetProgram(RUDOShaderMgr::FONT_EFFECTS_SHADER));
    EXPECT_NE(effects->GetState(), STATE_READY_TO_BIND);
    // An id with no shader gives null and not an error.
    EXPECT_EQ(RUDOShaderMgr::Get()->GetShader(9), nullptr);
    EXPECT_TRUE(mgr->GetDefaultFrameBuffer()->GetHandle());
    // A second detection reuses the interface and raises the event again.
    JBGfx* first = mgr->GetImmediateGfx();
    mgr->OnContextDetected();
    EXPECT_EQ(mgr->GetImmediateGfx(), first);
    EXPECT_EQ(Global("detected"), 2);
}

TEST_F(GfxMgrTest, LogErrorsDrainsTheQueue) {
    device->errors = {JGL_ERROR_INVALID_ENUM, JGL_ERROR_INVALID_VALUE, JGL_ERROR_OUT_OF_MEMORY};
    EXPECT_EQ(mgr->LogErrors(), 0u);  // no context yet: nothing asked
    // The queue is untouched, which tells "nothing asked" from "asked and ignored".
    EXPECT_EQ(device->errors.size(), 3u);
    // Detection must leave the three errors in the queue, since the count below expects them all.
    mgr->OnContextDetected();
    mgr->SetActiveGfx(recorder);
    BeginCapture();
    // One call takes the whole queue, not just its first error, and returns how many there were.
    EXPECT_EQ(mgr->LogErrors(), 3u);
    std::string log = EndCapture();
    EXPECT_TRUE(device->errors.empty());
    for (const char* name : {"JGL_ERROR_INVALID_ENUM", "JGL_ERROR_INVALID_VALUE", "JGL_ERROR_OUT_OF_MEMORY"})
        EXPECT_NE(log.find(std::string("OPENGL ERROR: ") + name), std::string::npos) << log;
    // With the queue empty, a further call counts from zero again.
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(GfxMgrTest, TextureMemoryReport) {
    BeginCapture();
    mgr->ReportTextureAlloc("tiles", 65536);
    EXPECT_EQ(mgr->GetTextureMemory(), 65536u);
    mgr->ReportTextureFree("tiles", 65536);
    std::string log = EndCapture();
    EXPECT_EQ(mgr->GetTextureMemory(), 0u);
    // The first figure is the size of this change, 65536 / 1024 = 64k. The second is the total
    // after it, 65536 / 1048576 = 0.0625, printed as 0.06. In the line for the free the change is
    // still 64k but the total is back at 0.00.
    EXPECT_NE(log.find("TEXTURE: '+'         64k =   0.06MB < tiles"), std::string::npos) << log;
    EXPECT_NE(log.find("TEXTURE: '-'         64k =   0.00MB < tiles"), std::string::npos) << log;
}

TEST_F(GfxMgrTest, ScriptFace) {
    RUDORegisterLuaClass<RUDOGfxMgr>();
    // Before the first frame no frame buffer is set.
    ASSERT_EQ(Run("local w, h = RUDOGfxMgr.getViewSize(); assert(w == 0 and h == 0, w)"), 0);
    // Null selects the default frame buffer, so the view size becomes 200 by 100 and the script
    // gets a frame buffer that is not nil.
    state->SetFrameBuffer(nullptr);
    ASSERT_EQ(Run("local w, h = RUDOGfxMgr.getViewSize(); assert(w == 200 and h == 100, w)"), 0);
    ASSERT_EQ(Run("assert(RUDOGfxMgr.getFrameBuffer() ~= nil); RUDOGfxMgr.purgeResources(); "
                  "RUDOGfxMgr.renewResources()"),
              0);
    // Logging recreates an empty "renderlogs" in the working directory.
    char tmpl[] = "/tmp/gfxmgr_logsXXXXXX";
    // mkdtemp() writes the final name into its argument, so the template has to be a writable
    // array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string old = JBFileSys::GetCurrentPath();
    const std::string logs = std::string(tmpl) + "/renderlogs";
    // The directory exists beforehand with a file in it, so the test can tell a directory that was
    // emptied from one that was merely left alone.
    mkdir(logs.c_str(), 0755);
    FILE* f = fopen((logs + "/old.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ASSERT_TRUE(JBFileSys::SetWorkingDirectory(tmpl));
    // The result is kept and checked later. The working directory belongs to the whole process, so
    // it is put back before a check can end the test.
    const int ran = Run("RUDOGfxMgr.enablePipelineLogging()");
    JBFileSys::SetWorkingDirectory(old.c_str());
    // The findings are stored in booleans because the directory is removed before they are
    // checked; a failed expectation then leaves no files behind.
    struct stat st;
    const bool dir = stat(logs.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const bool oldGone = stat((logs + "/old.txt").c_str(), &st) != 0;
    std::string rm = std::string("rm -rf ") + tmpl;
    (void)std::system(rm.c_str());
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(dir);
    EXPECT_TRUE(oldGone);
    // Called without an argument, the function makes the directory anew but leaves logging off.
    // The call with true further down turns it on.
    EXPECT_FALSE(mgr->GetPipelineClerk().GetPipelineLogging());

    // A "renderlogs" that links elsewhere: the link goes, its target stays whole.
    char tmpl2[] = "/tmp/gfxmgr_logsXXXXXX";
    char kept[] = "/tmp/gfxmgr_keptXXXXXX";
    ASSERT_NE(mkdtemp(tmpl2), nullptr);
    ASSERT_NE(mkdtemp(kept), nullptr);
    const std::string keptFile = std::string(kept) + "/precious.txt";
    f = fopen(keptFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // Emptying the directory by following this link would delete the file in the other directory,
    // which is what the check on that file looks for.
    ASSERT_EQ(symlink(kept, (std::string(tmpl2) + "/renderlogs").c_str()), 0);
    ASSERT_TRUE(JBFileSys::SetWorkingDirectory(tmpl2));
    EXPECT_EQ(Run("RUDOGfxMgr.enablePipelineLogging(true)"), 0);
    JBFileSys::SetWorkingDirectory(old.c_str());
    EXPECT_EQ(stat(keptFile.c_str(), &st), 0) << "the link's target was emptied";
    struct stat lst;
    const std::string logs2 = std::string(tmpl2) + "/renderlogs";
    // lstat() does not follow links. With stat() a link still in place would pass as a directory,
    // because its target is one.
    EXPECT_TRUE(lstat(logs2.c_str(), &lst) == 0 && S_ISDIR(lst.st_mode));
    EXPECT_TRUE(mgr->GetPipelineClerk().GetPipelineLogging());
    (void)std::system((std::string("rm -rf ") + tmpl2 + " " + kept).c_str());
}

TEST_F(GfxMgrTest, BeginFrameResetsOnce) {
    mgr->SetActiveGfx(nullptr);
    mgr->OnContextDetected();
    // The cast relies on the test device handing out a recorder as the manager's immediate
    // interface.
    Recorder* immediate = static_cast<Recorder*>(mgr->GetImmediateGfx());
    const uint64_t before = immediate->GetStream().GetLength();
    mgr->GetPipelineClerk().BeginFrame(*state);
    Decoded d = Decode(*immediate);
    int resets = 0;
    // Adds 1 for each line equal to the reset comment, so both a missing and a repeated reset fail
    // the check.
    for (const std::string& l : d.lines) resets += l == "Comment \"GFX RESET STATE\"";
    EXPECT_EQ(resets, 1);
    EXPECT_GT(immediate->GetStream().GetLength(), before);
    EXPECT_EQ(mgr->GetActiveGfx(), immediate);
}

TEST_F(GfxMgrTest, PushAndPopOfStateFrames) {
    state->ResetState();
    state->SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
    state->SetPenColor(1, 0, 0, 1);
    // Makes these values the applied ones. Without this step the blend mode would still be pending
    // when the frame is pushed.
    state->ApplyStateChanges();
    JBMatrix4x4 m;
    m.Ident();
    m.Translate(3, 4, 5);
    state->SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, m);
    // The result is not used. The read is made for its effect on the cached matrices, so that the
    // stale mask is taken after the clip matrix has been asked for.
    state->GetMtx(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    const uint64_t stale = state->GetStaleMask();

    state->PushState();
    EXPECT_EQ(state->GetFrameCount(), 1u);
    state->SetPenColor(0, 1, 0, 1);
    state->SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE);
    JBMatrix4x4 n;
    n.Ident();
    n.Scale(2, 2, 2);
    state->SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, n);
    state->SetCullFunc(JGL_CULL_BACK);
    state->ApplyStateChanges();  // the cull function is applied inside the frame
    // The pop brings back the pending values only. What was applied inside the frame stays applied
    // until the next ApplyStateChanges(), hence the dirty flags below.
    state->PopState();
    EXPECT_EQ(state->GetFrameCount(), 0u);
    // Red sits in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF.
    EXPECT_EQ(state->GetFinalColor32(), 0xFF0000FFu);
    EXPECT_EQ(state->GetPending().mBlendMode.mSourceFactor, static_cast<uint32_t>(JGL_BLEND_FACTOR_ONE));
    // Element 12 is the x part of the translation, 3 from the matrix set before the push; the
    // scale matrix set inside the frame has 0 there.
    EXPECT_EQ(state->GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX).m[12], 3.0f);
    // Bit 2 is set on both sides, so the comparison leaves it out; the other bits must be as they
    // were before the push.
    EXPECT_EQ(state->GetStaleMask() | (1ull << 2), stale | (1ull << 2));
    // Exactly the items whose restored value differs from the applied one:
    // blending and culling (applied inside the frame).
    EXPECT_EQ(state->GetDirtyFlags(), 0x40u | 0x100u);
    // Clears the lines recorded inside the frame, so that only the restoring calls are compared.
    Take();
    state->ApplyStateChanges();
    // The whole list is compared, so state that did not change must not be sent again. Culling was
    // off before the push and is therefore disabled.
    EXPECT_EQ(Take(), (Lines{"BlendMode " + H(JGL_BLEND_MODE_ADD),
                             "BlendFunc " + H(JGL_BLEND_FACTOR_ONE) + " " + H(JGL_BLEND_FACTOR_ZERO),
                             "Disable " + H(JGL_PIPELINE_CULL)}));

    // Frames are made once per depth and reused.
    for (int i = 0; i < 3; ++i) state->PushState();
    // The first push of the test made one frame and these three reach depth 3, so only two more
    // are made. The total of 3 counts depths reached, not pushes.
    for (int i = 0; i < 3; ++i) state->PopState();
    EXPECT_EQ(state->GetFramesMade(), 3u);
    state->PushState();
    EXPECT_EQ(state->GetFramesMade(), 3u);
    state->PopState();
    // A pop with nothing pushed does nothing, and the stack stays usable.
    state->PopState();
    // The count stays at 0 and does not wrap below it.
    EXPECT_EQ(state->GetFrameCount(), 0u);
    state->SetPenColor(0, 0, 1, 1);
    state->PushState();
    state->SetPenColor(1, 1, 1, 1);
    state->PopState();
    // Opaque blue comes back and not the white set inside the frame, so the extra pop did not
    // shift which frame is saved to and restored from.
    EXPECT_EQ(state->GetFinalColor32(), 0xFFFF0000u);
}
