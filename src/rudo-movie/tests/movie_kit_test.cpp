// The video kit on movies the maker wrote: frames against the pattern
// (PSNR), sound handed out in step with the clock, seeking, looping, late
// frames, damaged files, and the worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "MovieTestSupport.h"

namespace movietest {
namespace {

// These repeat the size, rate and frame count given to the maker for sMovie in SetUpTestSuite, so
// both must change together. The movie lasts 40 / 30 = 1.333 s.
constexpr int kW = 64, kH = 48, kFps = 30, kFrames = 40;

std::vector<std::string> gKitLog;
void KitLogToList(const std::string& m) { gKitLog.push_back(m); }

// Collects the sound one clip receives.
struct SampleSink : theoraplayer::AudioInterface {
    // The vector is borrowed and must outlive the sink. insertData copies one float per frame,
    // which is right only for mono sound; SinkFactory checks that the clip asks for one channel.
    explicit SampleSink(std::vector<float>* out) : out(out) {}
    void insertData(const float* samples, int frames) override { out->insert(out->end(), samples, samples + frames); }
    std::vector<float>* out;
};
struct SinkFactory : theoraplayer::AudioInterfaceFactory {
    theoraplayer::AudioInterface* createInstance(theoraplayer::VideoClip*, int channels, int frequency) override {
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(frequency, videokit_test::kAudioRate);
        return new SampleSink(&samples);
    }
    // Shared by all sinks this factory makes, so the sound of several clips would be mixed in it;
    // the test using it opens one clip.
    std::vector<float> samples;
};

class MovieKitTest : public ::testing::Test {
protected:
    // The movies are made once for the whole suite and only read by the tests. The keyframe
    // interval of 8 in sMovie is what the seek cases are chosen around.
    static void SetUpTestSuite() {
        sMovie = MakeMovie("kit", "64 48 30 40 --audio --keyint 8");
        sOdd = MakeMovie("odd", "321 40 25 10 --keyint 4");
    }
    void SetUp() override {
        ASSERT_FALSE(sMovie.empty()) << "the movie maker failed";
        // Emptied before each test, so that a check on the last message can't be met by one left
        // from an earlier test.
        gKitLog.clear();
        theoraplayer::setLogFunction(KitLogToList);
    }
    void TearDown() override { theoraplayer::setLogFunction(nullptr); }

    // The whole file is read into memory first. The 16 is the number of frames decoded ahead,
    // which the late-frame test checks, and the last argument leaves rows unpadded, as
    // StepAndTake's stride needs.
    theoraplayer::VideoClip* Open(theoraplayer::VideoManager& m, const std::string& path) {
        return m.createVideoClip(new BytesSource(ReadFileBytes(path)), theoraplayer::FORMAT_RGB, 16, false);
    }
    // Steps the clip by `step` (decoding on this thread) and takes the frame due, if any.
    static int StepAndTake(theoraplayer::VideoManager& m, theoraplayer::VideoClip* clip, float step,
                           double* psnr = nullptr) {
        // Decoding comes before the clock moves, so that the frame due at the new time can already
        // be waiting. With a manager of 0 workers nothing else decodes, and fetching alone would
        // find nothing.
        m.decodeAll();
        clip->update(step);
        theoraplayer::VideoFrame* frame = clip->fetchNextFrame();
        if (!frame) return -1;
        const int n = frame->getFrameNumber();
        // The number and the PSNR are taken before popFrame gives the frame back. The stride of
        // width * 3 holds only for clips opened without power-of-two rows.
        if (psnr) *psnr = PatternPsnr(frame->getBuffer(), frame->getWidth() * 3, frame->getWidth(), frame->getHeight(), n);
        clip->popFrame();
        return n;
    }

    static std::string sMovie, sOdd;
};
std::string MovieKitTest::sMovie, MovieKitTest::sOdd;

TEST_F(MovieKitTest, HeadersGiveSizeRateAndDuration) {
    theoraplayer::VideoManager m(0);
    theoraplayer::VideoClip* clip = Open(m, sMovie);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getWidth(), kW);
    EXPECT_EQ(clip->getHeight(), kH);
    EXPECT_FLOAT_EQ(clip->getFps(), 30.0f);
    EXPECT_EQ(clip->getFrameCount(), kFrames);
    EXPECT_NEAR(clip->getDuration(), kFrames / 30.0, 1e-5);
    EXPECT_EQ(clip->getTimePosition(), 0.0f);
    EXPECT_EQ(m.getClipCount(), 1u);
    m.destroyVideoClip(clip);
    EXPECT_EQ(m.getClipCount(), 0u);
}

// Every frame played at the movie's own rate equals the pattern frame of its
// number, and is nearer to it than to its neighbours.
TEST_F(MovieKitTest, DecodedFramesEqualTheWrittenOnes) {
    for (const std::string& path : {sMovie, sOdd}) {
        theoraplayer::VideoManager m(0);
        theoraplayer::VideoClip* clip = Open(m, path);
        ASSERT_NE(clip, nullptr) << path;
        clip->getTimer()->play();
        std::vector<int> seen;
        double worst = 99.0;
        const int count = clip->getFrameCount();
        // The frame is fetched before the clock moves, so step 0 takes frame 0 at time 0 and each
        // later step finds the next one. The five extra steps would catch frames handed out after
        // the end.
        for (int step = 0; step < count + 5; ++step) {
            m.decodeAll();
            theoraplayer::VideoFrame* frame = clip->fetchNextFrame();
            if (frame) {
                const int n = frame->getFrameNumber(), w = frame->getWidth(), h = frame->getHeight();
                const double own = PatternPsnr(frame->getBuffer(), w * 3, w, h, n);
                worst = std::min(worst, own);
                // A frame carrying its neighbour's number could still pass the plain PSNR limit,
                // as the pattern changes little between frames. The 3 dB margin demands about half
                // the squared error of either neighbour (10 * log10(2) = 3.01).
                for (int other : {n - 1, n + 1})
                    if (other >= 0 && other < count)
                        EXPECT_GT(own, PatternPsnr(frame->getBuffer(), w * 3, w, h, other) + 3.0) << n;
                seen.push_back(n);
                clip->popFrame();
            }
            clip->update(1.0f / clip->getFps());
        }
        std::vector<int> all(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) all[size_t(i)] = i;
        // Comparing the whole list catches dropped, repeated and swapped frames at once, which a
        // count would not.
        EXPECT_EQ(seen, all) << path;
        EXPECT_GE(worst, kMinPsnr) << path;
        std::printf("[ movie ] %s: %d frames %dx%d, least PSNR %.1f dB\n", path.c_str(), count, clip->getWidth(),
                    clip->getHeight(), worst);
        m.destroyVideoClip(clip);
    }
}

// The sound handed out always ends at the clock's sample, and is the tone
// the maker wrote at those positions.
TEST_F(MovieKitTest, SoundIsHandedOutInStepWithTheClock) {
    // Must outlive the manager, since the sinks its clips write to point into this object's
    // samples; declaring it first has it destroyed last.
    SinkFactory factory;
    theoraplayer::VideoManager m(0);
    m.setAudioInterfaceFactory(&factory);
    theoraplayer::VideoClip* clip = Open(m, sMovie);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getAudioFrequency(), videokit_test::kAudioRate);
    clip->getTimer()->play();
    // Half a frame's time, so sound must also advance on steps that bring no new picture. 70 steps
    // make 1.167 s, short of the movie's 1.333 s, so the clock never reaches the end here.
    const float step = 1.0f / 60.0f;
    double t = 0.0;
    for (int i = 0; i < 70; ++i) {
        StepAndTake(m, clip, step);
        t += step;
        // The total due is worked out from the clip's own clock, not summed step by step, so
        // rounding can't build up. The 1e-6 keeps a product that falls a hair below a whole sample
        // from losing that sample.
        const size_t due = size_t(std::floor(double(clip->getTimePosition()) * videokit_test::kAudioRate + 1e-6));
        ASSERT_EQ(factory.samples.size(), due) << "step " << i;
    }
    // Compare past the codec's first block.
    double err = 0.0, sig = 0.0;
    for (size_t n = 2048; n < factory.samples.size(); ++n) {
        const double want = videokit_test::PatternSample(int64_t(n));
        err += (factory.samples[n] - want) * (factory.samples[n] - want);
        sig += want * want;
    }
    // The floor on err avoids a division by zero when the sound matches exactly. The limit of 20
    // dB below means the tone's energy must be over 100 times that of the error.
    const double snr = 10.0 * std::log10(sig / std::max(err, 1e-12));
    EXPECT_GT(snr, 20.0);
    std::printf("[ movie ] sound: %zu samples in step, SNR %.1f dB\n", factory.samples.size(), snr);

    // After a seek the sound goes on from the new time.
    factory.samples.clear();
    // The old samples are cleared first, so that the list holds only sound handed out after the
    // seek. decodeAll carries the seek out, and the update then brings the sound between 0.5 s and
    // 0.6 s.
    clip->seek(0.5f);
    m.decodeAll();
    clip->update(0.1f);
    const int64_t from = int64_t(std::llround(0.5 * videokit_test::kAudioRate));
    const size_t expect = size_t(std::floor((0.5 + 0.1f) * videokit_test::kAudioRate + 1e-6) - from);
    // Two samples of slack are left because the start is rounded and the end floored, while the
    // clip's clock is a float.
    EXPECT_NEAR(double(factory.samples.size()), double(expect), 2.0);
    err = sig = 0.0;
    const int64_t at = from + int64_t(factory.samples.size()) - int64_t(expect);
    for (size_t i = 1024; i < factory.samples.size(); ++i) {
        const double want = videokit_test::PatternSample(at + int64_t(i));
        err += (factory.samples[i] - want) * (factory.samples[i] - want);
        sig += want * want;
    }
    EXPECT_GT(10.0 * std::log10(sig / std::max(err, 1e-12)), 15.0) << "the sound after the seek is out of place";
    m.destroyVideoClip(clip);
}

TEST_F(MovieKitTest, SeekingLandsOnTheFrameAndTimeAsked) {
    theoraplayer::VideoManager m(0);
    theoraplayer::VideoClip* clip = Open(m, sMovie);
    ASSERT_NE(clip, nullptr);
    clip->getTimer()->play();
    EXPECT_EQ(StepAndTake(m, clip, 0.0f), 0);
    // Forward past keyframes, backward, onto a keyframe, between keyframes, to the last frame.
    struct Case {
        // Tells how to read where: as a frame number when true, as seconds when false. The frame
        // field is the one expected: 0.5 s at 30 a second gives 15, and asking for frame 500 ends
        // at the last one, 39.
        bool byFrame;
        float where;
        int frame;
    } cases[] = {{true, 20, 20}, {true, 3, 3}, {false, 0.5f, 15}, {true, 16, 16}, {true, 39, 39},
                 {true, 11, 11}, {false, 0.0f, 0},  {true, 500, 39}};
    for (const Case& c : cases) {
        if (c.byFrame)
            clip->seekToFrame(int(c.where));
        else
            clip->seek(c.where);
        // With 0 workers the seek waits for the next decodeAll, so this fetch must find nothing,
        // not even a frame decoded for the old position.
        EXPECT_EQ(clip->fetchNextFrame(), nullptr) << "a frame while the seek is pending";
        // The clock moves to the target at once, before any decoding: frame 20 reads 20 / 30 =
        // 0.667 s, and a request for frame 500 reads 39 / 30 = 1.3 s.
        EXPECT_NEAR(clip->getTimePosition(), c.byFrame ? std::min(c.frame, kFrames - 1) / 30.0 : c.where, 1e-5);
        double psnr = 0.0;
        // A step of 0 leaves the clock on the target, so the frame taken is the one the seek
        // landed on and not a later one.
        EXPECT_EQ(StepAndTake(m, clip, 0.0f, &psnr), c.frame) << c.where;
        EXPECT_GE(psnr, kMinPsnr) << c.where;
        // Playing on from there.
        if (c.frame + 1 < kFrames) EXPECT_EQ(StepAndTake(m, clip, 1.0f / 30.0f), c.frame + 1);
    }
    m.destroyVideoClip(clip);
}

TEST_F(MovieKitTest, LateFramesAreDroppedAndTheEndHolds) {
    theoraplayer::VideoManager m(0);
    theoraplayer::VideoClip* clip = Open(m, sMovie);
    ASSERT_NE(clip, nullptr);
    m.decodeAll();
    // Decoding ahead stops at the 16 frames Open asked for, although the movie has 40.
    EXPECT_EQ(clip->getReadyFramesCount(), 16);
    // Time moves only while the timer plays.
    clip->update(1.0f);
    EXPECT_EQ(clip->getTimePosition(), 0.0f);
    clip->getTimer()->play();
    // The clock jumps from 0 to 10 / 30 s, so frames 0 to 9 are late and dropped, and frame 10 is
    // the first one handed out.
    EXPECT_EQ(StepAndTake(m, clip, 10.0f / 30.0f), 10);
    EXPECT_EQ(StepAndTake(m, clip, 0.0f), -1) << "the next frame is not due yet";
    clip->setPlaybackSpeed(2.0f);
    // At speed 2 a step of 1 / 30 s moves the clock by 2 / 30 s, from frame 10 to frame 12; frame
    // 11 is dropped as late.
    EXPECT_EQ(StepAndTake(m, clip, 1.0f / 30.0f), 12);
    EXPECT_NEAR(clip->getTimePosition(), 12.0 / 30.0, 1e-5);
    clip->setPlaybackSpeed(1.0f);
    int last = -1;
    // 60 steps run well past the 27 frames that remain. StepAndTake returns -1 once nothing is
    // due, so the maximum is kept instead of the latest result.
    for (int i = 0; i < 60; ++i) last = std::max(last, StepAndTake(m, clip, 1.0f / 30.0f));
    EXPECT_EQ(last, kFrames - 1);
    EXPECT_NEAR(clip->getTimePosition(), clip->getDuration(), 1e-6) << "without auto restart the time holds at the end";
    EXPECT_EQ(StepAndTake(m, clip, 1.0f), -1);
    m.destroyVideoClip(clip);
}

TEST_F(MovieKitTest, AutoRestartLoopsPictureAndTime) {
    theoraplayer::VideoManager m(0);
    theoraplayer::VideoClip* clip = Open(m, sMovie);
    ASSERT_NE(clip, nullptr);
    clip->setAutoRestart(true);
    clip->getTimer()->play();
    std::vector<int> seen;
    // Two full rounds and ten more frames: 90 steps. The first has length 0 so that frame 0 is
    // taken before the clock moves.
    for (int i = 0; i < kFrames * 2 + 10; ++i) {
        double psnr = 99.0;
        const int n = StepAndTake(m, clip, i == 0 ? 0.0f : 1.0f / 30.0f, &psnr);
        if (n >= 0) seen.push_back(n);
        EXPECT_GE(psnr, kMinPsnr) << n;
    }
    // Each step must bring a frame, also where the movie wraps from 39 to 0; a gap at the seam
    // would make the list shorter than 90.
    ASSERT_EQ(seen.size(), size_t(kFrames * 2 + 10));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int(i % kFrames)) << i;
    // The 89 steps of 1 / 30 s give 2.967 s; less two durations of 1.333 s that leaves 0.3 s, the
    // time of frame 9, the last one seen.
    EXPECT_NEAR(clip->getTimePosition(), (kFrames * 2 + 9) / 30.0 - 2 * clip->getDuration(), 1e-4);
    m.destroyVideoClip(clip);
}

// Files that are no movie, or are cut short or damaged, make no clip or stop
// with a message; none of them crashes (the sanitizer build checks).
TEST_F(MovieKitTest, DamagedFilesMakeNoClipOrStopWithAMessage) {
    const std::vector<uint8_t> good = ReadFileBytes(sMovie);
    // The cases below cut at byte 30 and byte 200 and damage bytes 120 to 399, so the file has to
    // be well longer than that for them to mean what they say.
    ASSERT_GT(good.size(), 4000u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool makesClip;
    };
    std::vector<uint8_t> garbage(5000);
    // A fixed formula instead of random numbers gives the same bytes on every run: 7, 138, 13 and
    // so on.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
    std::vector<uint8_t> bitrot = good;
    // Starting at the middle leaves the headers whole, so the clip still opens. XOR with a value
    // other than zero changes every byte it touches, and one in 97 spreads the damage over the
    // rest of the file.
    for (size_t i = bitrot.size() / 2; i < bitrot.size(); i += 97) bitrot[i] ^= 0x5a;
    std::vector<uint8_t> corruptHeader = good;
    for (size_t i = 120; i < 400 && i < corruptHeader.size(); i += 5) corruptHeader[i] ^= 0xff;
    std::vector<Case> cases = {
        {"empty", {}, false},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, false},
        {"garbage", garbage, false},
        {"cut in the first page", std::vector<uint8_t>(good.begin(), good.begin() + 30), false},
        {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 200), false},
        {"damaged headers", corruptHeader, false},
        {"cut inside the frames", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), true},
        {"bit rot in the frames", bitrot, true},
    };
    for (Case& c : cases) {
        gKitLog.clear();
        theoraplayer::VideoManager m(0);
        theoraplayer::VideoClip* clip =
            m.createVideoClip(new BytesSource(c.bytes), theoraplayer::FORMAT_RGB, 16, false);
        EXPECT_EQ(clip != nullptr, c.makesClip) << c.what;
        if (!clip) {
            ASSERT_FALSE(gKitLog.empty()) << c.what;
            // A refusal must name its source in the last message, so that a log tells which movie
            // failed.
            EXPECT_NE(gKitLog.back().find("memory (format: Theora)"), std::string::npos) << gKitLog.back();
            continue;
        }
        clip->getTimer()->play();
        int frames = 0;
        for (int i = 0; i < kFrames + 10; ++i) frames += StepAndTake(m, clip, 1.0f / 30.0f) >= 0 ? 1 : 0;
        EXPECT_LT(frames, kFrames + 10) << c.what;
        EXPECT_FALSE(gKitLog.empty()) << c.what << ": the damage went unreported";
        if (!gKitLog.empty()) std::printf("[ movie ] %s: %s\n", c.what, gKitLog.back().c_str());
        // Seeking and restarting on a damaged movie stay safe.
        clip->setAutoRestart(true);
        clip->seekToFrame(30);
        for (int i = 0; i < 20; ++i) StepAndTake(m, clip, 1.0f / 30.0f);
        m.destroyVideoClip(clip);
    }
}

TEST_F(MovieKitTest, OnlyTheTheoraKindMakesClips) {
    theoraplayer::VideoManager m(0);
    EXPECT_TRUE(theoraplayer::VideoManager::isFormatRegistered("Theora"));
    // The bytes are the good movie and only the format name differs, so the refusal can come from
    // nothing but the kind lookup.
    EXPECT_EQ(m.createVideoClip(new BytesSource(ReadFileBytes(sMovie), "Bink"), theoraplayer::FORMAT_RGB, 16, false),
              nullptr);
    ASSERT_FALSE(gKitLog.empty());
    EXPECT_NE(gKitLog.back().find("no clip kind"), std::string::npos);
    // A power-of-two stride pads each row to 64 pixels' bytes.
    theoraplayer::VideoClip* odd =
        m.createVideoClip(new BytesSource(ReadFileBytes(sOdd)), theoraplayer::FORMAT_RGB, 4, true);
    ASSERT_NE(odd, nullptr);
    odd->getTimer()->play();
    m.decodeAll();
    theoraplayer::VideoFrame* f = odd->fetchNextFrame();
    ASSERT_NE(f, nullptr);
    // A width of 321 is rounded up to 512, so a row takes 1536 bytes instead of 963, and 40 rows
    // make 61440.
    EXPECT_EQ(f->buffer.size(), size_t(512 * 3 * 40));
    // The stride is that of the padded row, but the width stays 321, so the padding isn't
    // compared. Frame 0 is due without any update because the clock still stands at 0.
    EXPECT_GE(PatternPsnr(f->getBuffer(), 512 * 3, 321, 40, 0), kMinPsnr);
    m.destroyVideoClip(odd);
}

// Two workers decode two clips; each plays all its frames, in order, right.
TEST_F(MovieKitTest, WorkerThreadsDecodeAheadForEveryClip) {
    theoraplayer::VideoManager m(2);
    EXPECT_EQ(m.getWorkerThreadCount(), 2);
    theoraplayer::VideoClip* a = Open(m, sMovie);
    theoraplayer::VideoClip* b = Open(m, sOdd);
    ASSERT_TRUE(a && b);
    // The unequal priority must not starve the other clip: the loop below ends before its deadline
    // only when both have delivered all their frames.
    b->setPriority(2.0f);
    std::map<theoraplayer::VideoClip*, std::vector<int>> seen;
    a->getTimer()->play();
    b->getTimer()->play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);  // only a hang
    while (std::chrono::steady_clock::now() < deadline && (seen[a].size() < size_t(kFrames) || seen[b].size() < 10u)) {
        for (theoraplayer::VideoClip* c : {a, b}) {
            if (c->getReadyFramesCount() == 0) continue;
            theoraplayer::VideoFrame* f = c->fetchNextFrame();
            if (f) {
                EXPECT_GE(PatternPsnr(f->getBuffer(), f->getWidth() * 3, f->getWidth(), f->getHeight(),
                                      f->getFrameNumber()),
                          kMinPsnr);
                seen[c].push_back(f->getFrameNumber());
                c->popFrame();
                // The clock moves only after a frame was taken, and by exactly one frame, so slow
                // workers can't make frames late. That is why all 40 and all 10 can be expected
                // whatever the machine's load.
                c->update(1.0f / c->getFps());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(seen[a].size(), size_t(kFrames));
    EXPECT_EQ(seen[b].size(), 10u);
    EXPECT_TRUE(std::is_sorted(seen[a].begin(), seen[a].end()));
    // Destroyed while the workers may still be decoding it.
    a->seekToFrame(5);
    m.destroyVideoClip(a);
    EXPECT_EQ(m.getClipCount(), 1u);
    // The manager's end destroys the clip left.
}

}  // namespace
}  // namespace movietest
