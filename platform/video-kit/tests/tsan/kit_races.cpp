// The video kit under ThreadSanitizer: two workers decode three clips while
// this thread plays, seeks, loops, changes settings, takes the sound and
// destroys clips in the middle of their decoding.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "video-kit/VideoKit.h"
#include "video-kit/tests/KitTestSupport.h"

namespace {

using videokit_test::BytesSource;
using videokit_test::ReadFileBytes;

// Drives clips from one thread while the kit's workers decode them, so that a race detector can
// watch the shared state. Each of three rounds starts the kit, opens three clips over in-memory
// copies of one generated movie, steps them by hand and shuts the kit down. The factory gives the
// kit sound sinks that just add up frames, and it is declared outside the rounds so that it
// outlives each shutdown. A round passes when more than 30 frames in total were taken from its
// clips.
struct Counter : theoraplayer::AudioInterface {
    void insertData(const float*, int frames) override { total += frames; }
    int64_t total = 0;
};
struct Factory : theoraplayer::AudioInterfaceFactory {
    theoraplayer::AudioInterface* createInstance(theoraplayer::VideoClip*, int, int) override { return new Counter; }
};

void Quiet(const std::string&) {}

TEST(KitRaces, WorkersAndTheUpdateThread) {
    const std::string path = "kit_races.ogv";
    ASSERT_EQ(std::system((std::string(JB_MOVIE_MAKER) + " " + path + " 64 48 30 30 --audio --keyint 6").c_str()), 0);
    const std::vector<uint8_t> movie = ReadFileBytes(path);
    ASSERT_FALSE(movie.empty());
    theoraplayer::setLogFunction(Quiet);
    Factory factory;
    for (int round = 0; round < 3; ++round) {
        theoraplayer::init(2);
        theoraplayer::manager->setAudioInterfaceFactory(&factory);
        std::vector<theoraplayer::VideoClip*> clips;
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> bytes = movie;
            // This clip's source runs dry in mid-movie: 90000 bytes would become 60000.
            if (i == 2) bytes.resize(bytes.size() * 2 / 3);  // cut short
            clips.push_back(
                theoraplayer::manager->createVideoClip(new BytesSource(bytes), theoraplayer::FORMAT_RGB, 8, false));
            ASSERT_NE(clips.back(), nullptr);
            clips.back()->getTimer()->play();
        }
        clips[1]->setAutoRestart(true);
        int taken = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Stops at 300 steps or 20 seconds, whichever comes first, so a slow instrumented run
        // still ends.
        for (int step = 0; step < 300 && std::chrono::steady_clock::now() < deadline; ++step) {
            theoraplayer::manager->update(0.0f);
            for (theoraplayer::VideoClip* c : clips) {
                if (!c) continue;
                c->update(1.0f / 30.0f);
                if (theoraplayer::VideoFrame* f = c->fetchNextFrame()) {
                    // Reads a pixel before popFrame, so the detector sees this thread touch the
                    // buffer.
                    taken += f->getBuffer()[0] >= 0 ? 1 : 0;
                    c->popFrame();
                }
                c->getReadyFramesCount();
                c->getTimePosition();
                c->getDuration();
            }
            // Runs at steps 5, 42, 79 and so on, seeking to frames 5, 13, 21; the remainder stays
            // within the movie's 30 frames.
            if (step % 37 == 5 && clips[0]) clips[0]->seekToFrame(step % 29);
            if (step % 23 == 3) clips[1]->seek(0.3f);
            if (step % 19 == 7) clips[2]->setPriority(float(step % 5));
            if (step == 150) {
                theoraplayer::manager->destroyVideoClip(clips[0]);
                // The null makes the loop and the seek above pass over the destroyed clip.
                clips[0] = nullptr;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_GT(taken, 30);
        // The rest go with the kit's shutdown, some of them while being decoded.
        theoraplayer::destroy();
    }
    theoraplayer::setLogFunction(nullptr);
}

}  // namespace
