// The video kit's Ogg Theora reader over any bytes: a clip is made (or
// refused) from them, played through, seeked back and looped, with the
// sound decoded; every frame handed out is read end to end.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "video-kit/VideoKit.h"

namespace {

// Owns a copy of the input, so the clip can go on reading for as long as it holds the source.
class FuzzSource : public theoraplayer::DataSource {
public:
    FuzzSource(const uint8_t* data, size_t size) : mData(data, data + size) {}
    std::string getFormatName() override { return "Theora"; }
    int64_t getSize() override { return int64_t(mData.size()); }
    int64_t getPosition() override { return mPos; }
    int read(void* buffer, int count) override {
        // Clamps the read to what is left: with 10 bytes and the position at 8, a read of 4 copies
        // 2 and the next returns 0. A position past the end makes n negative, which also returns
        // 0.
        int64_t n = int64_t(mData.size()) - mPos;
        if (n > count) n = count;
        if (n <= 0) return 0;
        std::memcpy(buffer, mData.data() + mPos, size_t(n));
        mPos += n;
        return int(n);
    }
    // Only the lower bound is clamped; a position past the end is kept, and read() answers it with
    // 0 bytes.
    void seek(int64_t position) override { mPos = position < 0 ? 0 : position; }
    std::string toString() override { return "fuzz (format: Theora)"; }

private:
    std::vector<uint8_t> mData;
    int64_t mPos = 0;
};

struct NullAudio : theoraplayer::AudioInterface {
    void insertData(const float* samples, int frames) override {
        // Reading the last sample lets a sanitizer build notice a buffer shorter than announced;
        // volatile keeps the read from being optimised away.
        volatile float sink = frames > 0 ? samples[frames - 1] : 0.0f;
        (void)sink;
    }
};
struct NullAudioFactory : theoraplayer::AudioInterfaceFactory {
    theoraplayer::AudioInterface* createInstance(theoraplayer::VideoClip*, int, int) override {
        return new NullAudio;
    }
};

void Quiet(const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    theoraplayer::setLogFunction(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared before the manager so that it is destroyed after it.
    NullAudioFactory audio;
    theoraplayer::VideoManager manager(0);
    manager.setAudioInterfaceFactory(&audio);
    theoraplayer::VideoClip* clip =
        manager.createVideoClip(new FuzzSource(data, size), theoraplayer::FORMAT_RGB, 4, false);
    if (!clip) return 0;
    clip->getTimer()->play();
    volatile uint8_t sink = 0;
    // The 24 steps of 0.05 s add up to 1.2 s of clock. The seek back comes after ten of them (0.5
    // s), and looping is on from the fifteenth.
    for (int i = 0; i < 24; ++i) {
        if (i == 10) clip->seekToFrame(1);
        if (i == 14) clip->setAutoRestart(true);
        manager.update(0.0f);
        clip->update(0.05f);
        if (theoraplayer::VideoFrame* f = clip->fetchNextFrame()) {
            // Widening to size_t before multiplying keeps large dimensions from overflowing int. A
            // frame of zero bytes is skipped, since bytes - 1 would wrap around.
            const size_t bytes = size_t(f->getWidth()) * f->getHeight() * 3;
            if (bytes) sink = sink + f->getBuffer()[0] + f->getBuffer()[bytes - 1];
            clip->popFrame();
        }
    }
    (void)sink;
    manager.destroyVideoClip(clip);
    return 0;
}
