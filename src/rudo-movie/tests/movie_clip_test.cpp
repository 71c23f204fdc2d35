// The movie clip, its texture and its player on a real OpenGL 3.3 context
// under Xvfb: the texture's yellow, the frames drawn with the immediate
// drawer and read back from the window against the pattern the maker
// encoded (on the OpenGL 3 backend and on the Direct3D 10 layer), the
// 3-frame start, speed, seeking, the script face, and the render group in
// the two-thread loop.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "jb-stream/JBCopyOnWrite.h"
#include "../../rudo-render/tests/DrawGolden.h"
#include "../../rudo-render/tests/RenderGLTest.h"
#include "MovieTestSupport.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-movie/RUDOMovieClip.h"
#include "rudo-movie/RUDOMoviePlayer.h"
#include "rudo-movie/TheoraFileDataSourceInternal.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "video-kit/VideoKit.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace movieclip {

using drawgolden::kSize;
using drawgolden::Rgb;

// Window rows top first, compared with a pattern frame whose row 0 lies at
// the texture's v = 0, drawn at the bottom of the rectangle (y up).
double WindowPsnr(const Rgb& window, int frame) {
    std::vector<uint8_t> rows(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(&rows[size_t(y) * kSize * 3], &window[size_t(kSize - 1 - y) * kSize * 3], size_t(kSize) * 3);
    return movietest::PatternPsnr(rows.data(), kSize * 3, kSize, kSize, frame);
}

class MovieClipTest : public RenderGLTest {
protected:
    static void SetUpTestSuite() {
        sSquare = movietest::MakeMovie("square", "64 64 30 40 --keyint 8");
        sOdd = movietest::MakeMovie("clip_odd", "321 40 30 6 --keyint 4");
        sTwo = movietest::MakeMovie("two", "64 64 30 2");
        sThree = movietest::MakeMovie("three", "64 64 30 3");
    }
    void SetUp() override {
        OpenRenderGL("movie", kSize, kSize, mDX10);
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(sSquare.empty()) << "the movie maker failed";
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw>();
        RUDOMovieContextInitialize();
        ASSERT_TRUE(theoraplayer::isInitialized());
        lua_pushstring(L, JB_TEST_DIR "/data/damaged_middle.ogv");
        lua_setglobal(L, "DAMAGED");
        ASSERT_EQ(Run(R"(
            function drawTexture()
                RUDORenderMgr.setRender(function()
                    RUDODraw.setViewRect()
                    RUDODraw.setClearColor(0, 0, 0, 1)
                    RUDODraw.clear()
                    RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                    RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 32, 0, -1, 0, 1 / 32, -1)
                    RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
                    RUDODraw.bind()
                    RUDODraw.drawTexture(0, 0, 64, 64, clip:getTexture())
                end)
            end)"),
                  0);
    }
    void TearDown() override {
        RenderGLTest::TearDown();
        EXPECT_FALSE(theoraplayer::isInitialized()) << "the kit outlived the context's player";
    }

    // A clip scripts can see as "clip", loaded with `path`.
    RUDOMovieClip* NewClip(const std::string& path) {
        RUDOMovieClip* clip = new RUDOMovieClip;
        RUDOLuaState state(L);
        clip->PushLuaUserdata(state);
        lua_setglobal(L, "clip");
        if (!path.empty()) EXPECT_TRUE(clip->Load(path.c_str())) << path;
        return clip;
    }
    // Waits until the kit has done any seek asked and decoded `frames` frames
    // ahead (bounded by ten minutes, which only a hang reaches).
    static bool WaitReady(RUDOMovieClip* clip, int frames) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        while (clip->mClip && (clip->mClip->isSeekPending() || clip->mClip->getReadyFramesCount() < frames)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return clip->mClip != nullptr;
    }
    // One step as the simulation runs it: the action update, then the node pass.
    static void Step(RUDOMovieClip* clip, double step) {
        clip->OnUpdate(step);
        clip->Update();
    }
    Rgb Frame() {
        EXPECT_EQ(Run("drawTexture()"), 0);
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE), mDX10);
    }
    // The yellow fill, frame 0 when the clip starts, a frame ten frames'
    // time on, and a seek.
    void ShowsTheFramesAsTheyComeDue() {
        RUDOMovieClip* clip = NewClip(sSquare);
        ASSERT_TRUE(WaitReady(clip, 16));
        EXPECT_TRUE(AllYellow(Frame())) << "before the first frame the texture is its fill colour";

        Step(clip, 0.0);
        ASSERT_TRUE(clip->mStarted);
        double psnr = WindowPsnr(Frame(), 0);
        EXPECT_GE(psnr, movietest::kMinPsnr);
        EXPECT_GT(psnr, WindowPsnr(Frame(), 1) + 3.0);
        std::printf("[ movie ] frame 0 drawn: PSNR %.1f dB\n", psnr);

        // Ten frames' time at once: the frames in between are late and dropped.
        Step(clip, 10.0 / 30.0);
        EXPECT_GE(WindowPsnr(Frame(), 10), movietest::kMinPsnr);

        // After a seek the last written frame stays until the new one is due
        // (the workers may reach it at any moment, so no node update runs here).
        clip->mClip->seekToFrame(25);
        EXPECT_GE(WindowPsnr(Frame(), 10), movietest::kMinPsnr);
        ASSERT_TRUE(WaitReady(clip, 1));
        Step(clip, 0.0);
        psnr = WindowPsnr(Frame(), 25);
        EXPECT_GE(psnr, movietest::kMinPsnr);
        std::printf("[ movie ] frame 25 drawn after the seek: PSNR %.1f dB\n", psnr);
    }
    static bool AllYellow(const Rgb& frame) {
        for (size_t i = 0; i < frame.size(); i += 3)
            if (frame[i] < 250 || frame[i + 1] < 250 || frame[i + 2] > 5) return false;
        return true;
    }

    static std::string sSquare, sOdd, sTwo, sThree;
    bool mDX10 = false;  // the window on the Direct3D 10 layer
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver's own allocations are no leaks of ours.
    __lsan::ScopedDisabler driverAllocations;
#endif
};
std::string MovieClipTest::sSquare, MovieClipTest::sOdd, MovieClipTest::sTwo, MovieClipTest::sThree;

TEST_F(MovieClipTest, TextureIsYellowThenShowsTheFramesAsTheyComeDue) { ShowsTheFramesAsTheyComeDue(); }

// The same frames through the Direct3D 10 layer: the texture's uploads and
// sampling there, against the same pattern.
class MovieClipDX10Test : public MovieClipTest {
protected:
    MovieClipDX10Test() { mDX10 = true; }
};

TEST_F(MovieClipDX10Test, TextureIsYellowThenShowsTheFramesAsTheyComeDue) { ShowsTheFramesAsTheyComeDue(); }

TEST_F(MovieClipTest, FrameTakenBeforeTheTextureExistsIsLost) {
    RUDOMovieClip* clip = NewClip(sSquare);
    ASSERT_TRUE(WaitReady(clip, 16));
    ASSERT_FALSE(clip->mTexture.Get()->GetTextureHandle()) << "the GPU texture is made by the bookkeeping, later";
    Step(clip, 0.0);  // frame 0: taken, not written
    EXPECT_TRUE(AllYellow(Frame()));
    Step(clip, 1.0 / 30.0);
    EXPECT_GE(WindowPsnr(Frame(), 1), movietest::kMinPsnr);
}

// 321 pixels make rows of 963 bytes: read straight from the texture.
TEST_F(MovieClipTest, OddWidthRowsAreWrittenWhole) {
    RUDOMovieClip* clip = NewClip(sOdd);
    ASSERT_TRUE(WaitReady(clip, 6));
    RUDOMovieClipTexture* texture = clip->mTexture.Get();
    ASSERT_TRUE(texture->Affirm());
    Step(clip, 0.0);
    glewExperimental = GL_TRUE;
    glewInit();
    glGetError();
    glBindTexture(GL_TEXTURE_2D, texture->GetTextureHandle().GetNativeName());
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_EQ(w, 321);
    ASSERT_EQ(h, 40);
    std::vector<uint8_t> rgb(size_t(321) * 40 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GE(movietest::PatternPsnr(rgb.data(), 321 * 3, 321, 40, 0), movietest::kMinPsnr);
}

// The movie starts in the step in which 3 frames are ready; a movie of 2
// never starts, and its time stays 0.
TEST_F(MovieClipTest, StartsWithThreeFramesReadyAndRunsAtItsSpeed) {
    RUDOMovieClip* two = NewClip(sTwo);
    ASSERT_TRUE(WaitReady(two, 2));
    for (int i = 0; i < 5; ++i) Step(two, 0.1);
    EXPECT_FALSE(two->mStarted);
    EXPECT_EQ(two->mClip->getTimePosition(), 0.0f);
    EXPECT_TRUE(AllYellow(Frame()));

    RUDOMovieClip* three = NewClip("");
    three->SetPlaybackSpeed(2.0f);
    ASSERT_TRUE(three->Load(sThree.c_str()));
    ASSERT_TRUE(WaitReady(three, 3));
    Step(three, 0.01);
    EXPECT_TRUE(three->mStarted);
    EXPECT_NEAR(three->mClip->getTimePosition(), 0.02, 1e-6) << "speed 2 moves the time twice the step";
    EXPECT_EQ(three->mClip->getPlaybackSpeed(), 2.0f) << "set before the load, handed to the kit clip";
}

TEST_F(MovieClipTest, ScriptFace) {
    const std::string path = sSquare;
    ASSERT_EQ(Run("clip = RUDOMovieClip.new() loaded = {clip:load('no/such/movie.ogv')}"), 0);
    EXPECT_TRUE(Bool("return #loaded == 1 and loaded[1] == false")) << "load answers a boolean";
    EXPECT_TRUE(Bool("return clip:getTexture() == nil and select('#', clip:getSize()) == 0"));
    EXPECT_EQ(Number("return clip:getDuration() + clip:getFPS() + clip:getTimePosition()"), 0.0);
    EXPECT_TRUE(Bool("return RUDOMovieClipTexture == nil")) << "the texture class publishes on first use";
    ASSERT_EQ(Run("clip:setAutoRestart() clip:setPriority(3) clip:setPlaybackSpeed(0.5)"), 0);
    EXPECT_TRUE(Bool("return clip:isAutoRestart() and clip:getPriority() == 3 and clip:getPlaybackSpeed() == 0.5"));
    ASSERT_EQ(Run(("loaded = clip:load('" + path + "') first = clip:getTexture()").c_str()), 0);
    EXPECT_TRUE(Bool("return loaded == true"));
    EXPECT_EQ(String("return first:getClassName()"), "RUDOMovieClipTexture");
    EXPECT_EQ(Number("local w, h = clip:getSize() return w * 1000 + h"), 64064.0);
    EXPECT_NEAR(Number("return clip:getDuration()"), 40.0 / 30.0, 1e-5);
    EXPECT_EQ(Number("return clip:getFPS()"), 30.0);
    EXPECT_EQ(Number("return clip:getTimePosition()"), 0.0);
    // The settings reached the kit clip.
    EXPECT_EQ(Number("clip:setAutoRestart(false) return clip:isAutoRestart() and 1 or 0"), 0.0);
    ASSERT_EQ(Run("clip:seek(0.5)"), 0);
    EXPECT_NEAR(Number("return clip:getTimePosition()"), 0.5, 1e-6);
    ASSERT_EQ(Run("clip:seekToFrame(3)"), 0);
    EXPECT_NEAR(Number("return clip:getTimePosition()"), 0.1, 1e-6);
    // Loading again makes a new texture; a failed load unloads.
    EXPECT_TRUE(Bool(("clip:load('" + path + "') return clip:getTexture() ~= first").c_str()));
    EXPECT_TRUE(Bool("clip:load('') return clip:getTexture() == nil and clip:getDuration() == 0"));
    // Textures made by scripts have no size and are never filled.
    EXPECT_TRUE(Bool("local t = RUDOMovieClipTexture.new() return t ~= nil"));
    EXPECT_EQ(String("return RUDOMoviePlayer.getClassName()"), "RUDOMoviePlayer");
}

// A movie damaged in the middle (tests/data/damaged_middle.ogv: 20 frames
// at 30 a second, 300 bytes zeroed three quarters in) ends where its frames end: after
// the clock has run well past the damage, it stands just after the last
// frame handed out, and the duration the script reads agrees.
TEST_F(MovieClipTest, DamagedMovieClockStopsWhereItsFramesStop) {
    RUDOMovieClip* clip = NewClip("");
    ASSERT_EQ(Run("loaded = clip:load(DAMAGED)"), 0);
    ASSERT_TRUE(Bool("return loaded == true"));
    ASSERT_TRUE(WaitReady(clip, 3));
    int last = -1;
    for (int i = 0; i < 60; ++i) {
        clip->OnUpdate(1.0 / 30.0);
        if (theoraplayer::VideoFrame* frame = clip->mClip->fetchNextFrame()) last = frame->getFrameNumber();
        clip->Update();
        // Decoding stays ahead of the clock, as with a real frame's time.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(last, 0);
    EXPECT_LT(last, 19) << "the damage leaves frames out";
    EXPECT_NEAR(Number("return clip:getTimePosition()"), (last + 1) / 30.0, 1e-5);
    EXPECT_NEAR(Number("return clip:getDuration()"), (last + 1) / 30.0, 1e-5);
}

TEST_F(MovieClipTest, DataSourceReadsThroughItsStream) {
    RUDOFileStream* stream = new RUDOFileStream;
    ASSERT_TRUE(stream->Open(sSquare.c_str(), JBFileStream::READ));
    TheoraFileDataSourceInternal source(stream, "Theora", "movies/intro.ogv");
    EXPECT_EQ(source.toString(), "movies/intro.ogv (format: Theora)");
    EXPECT_EQ(source.getFormatName(), "Theora");
    const std::vector<uint8_t> bytes = movietest::ReadFileBytes(sSquare);
    EXPECT_EQ(source.getSize(), int64_t(bytes.size()));
    char head[4];
    EXPECT_EQ(source.read(head, 4), 4);
    EXPECT_EQ(std::string(head, 4), "OggS");
    source.seek(int64_t(bytes.size()) - 2);
    EXPECT_EQ(source.getPosition(), int64_t(bytes.size()) - 2);
    char tail[8];
    EXPECT_EQ(source.read(tail, 8), 2) << "a read past the end is a short one";
}

// In the two-thread loop the node update (with the upload) goes to the
// render group, which the render thread runs at the hand-over.
TEST_F(MovieClipTest, TwoThreadLoopMovesTheUploadToTheRenderGroup) {
    RUDOMovieClip* clip = NewClip(sSquare);
    ASSERT_TRUE(WaitReady(clip, 3));
    RUDONodeMgr* nodes = RUDONodeMgr::Get();
    render->SetAsync(true);
    clip->OnUpdate(0.0);
    EXPECT_EQ(clip->GetNodeGroup(), nodes->GetRenderGroup());
    render->SetAsync(false);
    clip->OnUpdate(0.0);
    EXPECT_EQ(clip->GetNodeGroup(), nodes->GetUpdateGroup());
}

}  // namespace movieclip
