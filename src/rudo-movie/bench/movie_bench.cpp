// Movie decoding against real time: a 1280 x 720 Theora movie of the test
// pattern (made by the kit's movie maker, 30 frames a second) decoded by the
// video kit into RGB frames (decode plus the YUV to RGB conversion) as fast
// as it goes, on the calling thread and with the kit's 2 workers. Printed:
// decoded frames per second beside the movie's own rate, and their ratio
// (above 1: faster than real time).
//
//     rudo-movie_movie_bench [frames]     (default 90)
//
// JB_BENCH_SMOKE picks a 64 x 48 movie of 10 frames.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testing/JBBenchTiming.h"
#include "video-kit/VideoKit.h"

namespace {

class FileSource : public theoraplayer::DataSource {
public:
    explicit FileSource(const std::string& path) : mPath(path), mFile(std::fopen(path.c_str(), "rb")) {}
    ~FileSource() override {
        if (mFile) std::fclose(mFile);
    }
    std::string getFormatName() override { return "Theora"; }
    int64_t getSize() override {
        if (!mFile) return 0;
        const long at = std::ftell(mFile);
        std::fseek(mFile, 0, SEEK_END);
        const long size = std::ftell(mFile);
        std::fseek(mFile, at, SEEK_SET);
        return size;
    }
    int64_t getPosition() override { return mFile ? std::ftell(mFile) : 0; }
    int read(void* buffer, int count) override { return mFile ? int(std::fread(buffer, 1, size_t(count), mFile)) : 0; }
    void seek(int64_t position) override {
        if (mFile) std::fseek(mFile, long(position), SEEK_SET);
    }
    std::string toString() override { return mPath + " (format: Theora)"; }

private:
    std::string mPath;
    FILE* mFile;
};

// Seconds to take every frame of the movie from a manager with `workers`
// threads (0: decoded on this thread); -1 when the clip does not open or
// frames go missing.
double DecodeAll(const std::string& path, int workers, int frames) {
    theoraplayer::VideoManager manager(workers);
    theoraplayer::VideoClip* clip =
        manager.createVideoClip(new FileSource(path), theoraplayer::FORMAT_RGB, 16, false);
    if (!clip) return -1;
    const jbbench::Clock::time_point t0 = jbbench::Clock::now();
    int taken = 0;
    clip->getTimer()->play();
    const auto deadline = t0 + std::chrono::seconds(600);
    while (taken < frames && jbbench::Clock::now() < deadline) {
        if (workers == 0) manager.decodeAll();
        // Every frame is due at once: the clock stands at the movie's end.
        if (theoraplayer::VideoFrame* f = clip->fetchNextFrame()) {
            if (f->getFrameNumber() != taken) return -1;
            clip->popFrame();
            ++taken;
            clip->update(1.0f / clip->getFps());
        } else if (workers > 0) {
            std::this_thread::yield();
        }
    }
    const double s = jbbench::Seconds(t0);
    manager.destroyVideoClip(clip);
    return taken == frames ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int frames = smoke ? 10 : (argc > 1 ? std::atoi(argv[1]) : 90);
    const int width = smoke ? 64 : 1280, height = smoke ? 48 : 720, fps = 30;
    const std::string path = "movie_bench_" + std::to_string(width) + "x" + std::to_string(height) + ".ogv";
    const std::string make = std::string(JB_MOVIE_MAKER) + " " + path + " " + std::to_string(width) + " " +
                             std::to_string(height) + " " + std::to_string(fps) + " " + std::to_string(frames) +
                             " --keyint 30 --quality 40";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "the movie maker failed\n");
        return 1;
    }
    // Sequential frames are not cut short by late-frame dropping: each step
    // moves the clock by exactly one frame.
    const double one = jbbench::BestSeconds(smoke ? 1 : 3, [&] { return DecodeAll(path, 0, frames) >= 0; });
    double threaded = jbbench::BestSeconds(smoke ? 1 : 3, [&] { return DecodeAll(path, 2, frames) >= 0; });
    if (one <= 0 || threaded <= 0) {
        std::fprintf(stderr, "decoding failed\n");
        return 1;
    }
    // BestSeconds times the whole call (opening included); the frames dominate.
    const double fpsOne = frames / one, fpsThreaded = frames / threaded;
    std::printf("movie %dx%d, %d frames at %d fps\n", width, height, frames, fps);
    std::printf("  kit, this thread:  %8.1f frames/s   reference (real time) %d frames/s   ratio %.2f\n", fpsOne, fps,
                fpsOne / fps);
    std::printf("  kit, 2 workers:    %8.1f frames/s   reference (real time) %d frames/s   ratio %.2f\n",
                fpsThreaded, fps, fpsThreaded / fps);
    return 0;
}
