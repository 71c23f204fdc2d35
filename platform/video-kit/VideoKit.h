// The video kit: plays Ogg Theora movies into RGB frames, decoding ahead on
// worker threads. This is the surface the engine's movie classes call:
//
//     theoraplayer::init(2);                        // the process's manager, 2 workers
//     VideoClip* clip = theoraplayer::manager->createVideoClip(source, FORMAT_RGB, 16, false);
//     clip->getTimer()->play();
//     clip->update(step);                           // the movie's time moves
//     if (VideoFrame* frame = clip->fetchNextFrame()) { use(frame->getBuffer()); clip->popFrame(); }
//     theoraplayer::manager->destroyVideoClip(clip); // waits until no worker decodes it
//     theoraplayer::destroy();                      // stops the workers, destroys the clips left
//
// The manager picks a clip kind by the data source's format name ("Theora",
// registered with the extension ".ogv"); the clip owns its data source and
// deletes it with itself. A clip reads the movie's headers on the calling
// thread; a source that is no Ogg Theora movie, or ends inside its headers,
// makes no clip.
//
// Time: a clip's time moves only through update (time += step x playback
// speed); at the end it wraps to the start with auto restart, else it holds
// there. fetchNextFrame answers the frame due at the current time, dropping
// the frames already late; none while a seek is pending or before the next
// frame is due. Frames are packed RGB (3 bytes a pixel, width x 3 bytes a
// row; with a power-of-two stride each row takes the next power of two of
// the width in pixels).
//
// Seeking: the target frame is reached by reading forward (from the movie's
// start when the target lies behind the decoder) without decoding, then
// decoding from the last keyframe at or before it.
//
// Sound: the Vorbis stream of a movie is decoded only when the manager has
// an audio interface factory (the engine installs none); the clip's
// interface then receives the samples whose time has come at each update,
// so the samples handed out always end at the clip's time.
//
// Threads: the manager's lock guards the clip list and each clip's
// decoder; the clip's own lock guards its frame queue and times. With 0
// workers the frames are decoded inside the manager's and the clips'
// update (a mode for tests).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace theoraplayer {

enum OutputMode : int { FORMAT_UNDEFINED = 0, FORMAT_RGB = 1 };

// Where a clip reads its movie from; the clip deletes it with itself.
class DataSource {
public:
    virtual ~DataSource();
    virtual std::string getFormatName() = 0;
    virtual int64_t getSize() = 0;
    virtual int64_t getPosition() = 0;
    // Up to count bytes at the cursor; the number read (0 at the end or on failure).
    virtual int read(void* buffer, int count) = 0;
    virtual void seek(int64_t position) = 0;
    virtual std::string toString() = 0;
};

class Timer {
public:
    void play() { playing = true; }
    void pause() { playing = false; }
    bool isPaused() const { return !playing; }

    bool playing = false;
};

class VideoFrame {
public:
    uint8_t* getBuffer() { return buffer.data(); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The frame's index in the movie and the pass (0 first, 1 after one restart) it belongs to.
    int getFrameNumber() const { return frameNumber; }
    int getIteration() const { return iteration; }

    std::vector<uint8_t> buffer;
    int width = 0;
    int height = 0;
    int frameNumber = 0;
    int iteration = 0;
    bool ready = false;
};

class VideoClip;

// Receives a clip's sound: interleaved float samples, `frames` per channel.
class AudioInterface {
public:
    virtual ~AudioInterface();
    virtual void insertData(const float* samples, int frames) = 0;
};

class AudioInterfaceFactory {
public:
    virtual ~AudioInterfaceFactory();
    virtual AudioInterface* createInstance(VideoClip* clip, int channels, int frequency) = 0;
};

class TheoraDemuxer;
class VideoManager;

class VideoClip {
public:
    ~VideoClip();

    const std::string& getName() const { return name; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    float getFps() const { return fps; }
    // Both shrink when the decoder finds the movie shorter than its last page said.
    float getDuration() const;
    int getFrameCount() const;
    float getTimePosition();
    Timer* getTimer() { return &timer; }
    int getReadyFramesCount();
    int getAudioChannels() const { return audioChannels; }
    int getAudioFrequency() const { return audioFrequency; }

    // Moves the time by step x speed while the timer plays (wrapping or
    // holding at the end), then hands out the sound that became due.
    void update(float step);
    VideoFrame* fetchNextFrame();
    void popFrame();
    void seek(float seconds);
    void seekToFrame(int frame);
    bool isSeekPending() const;

    void setAutoRestart(bool value);
    bool getAutoRestart() const;
    void setPriority(float value);
    float getPriority() const;
    void setPlaybackSpeed(float value);
    float getPlaybackSpeed() const;

private:
    friend class VideoManager;
    VideoClip() = default;

    // The worker's side (manager lock held, clip marked busy).
    bool needsDecoding();
    void decodeStep();
    void deliverAudio();
    VideoFrame* frontReady();

    std::string name;
    std::unique_ptr<TheoraDemuxer> demuxer;  // owns the data source
    int width = 0, height = 0, stride = 0;
    float fps = 0.0f, duration = 0.0f;
    int frameCount = 0;
    int audioChannels = 0, audioFrequency = 0;
    std::unique_ptr<AudioInterface> audio;

    mutable std::mutex lock;  // the queue, the times, the seek request, the sound queue
    std::vector<VideoFrame> frames;  // the ring
    size_t head = 0;                 // the oldest queued frame
    size_t count = 0;                // queued (decoding or ready)
    Timer timer;
    double time = 0.0;
    int iteration = 0;
    int decodeIteration = 0;  // the pass the decoder is in
    bool decoderAtEnd = false;
    int seekTarget = -1;      // a frame to go to, or -1
    bool autoRestart = false;
    float priority = 1.0f;
    float speed = 1.0f;
    bool busy = false;       // a worker is decoding it (manager lock)
    bool failed = false;     // the stream broke: no more frames
    // Decoded sound not yet handed out, in runs of consecutive samples.
    struct AudioRun {
        int iteration = 0;
        int64_t start = 0;  // sample position of the first sample
        std::vector<float> samples;
        size_t used = 0;  // samples per channel handed out
    };
    void queueAudio(const float* samples, int frames, int64_t start);
    std::deque<AudioRun> audioRuns;
    int64_t audioFloor = 0;  // after a seek: samples before it are dropped
    VideoManager* owner = nullptr;
};

class VideoManager {
public:
    explicit VideoManager(int workerThreads);
    ~VideoManager();

    // Null when no clip kind takes the source's format name or its headers
    // do not read; the source is then deleted.
    VideoClip* createVideoClip(DataSource* source, OutputMode mode, int precachedFrames, bool usePotStride);
    void destroyVideoClip(VideoClip* clip);
    // Updates every clip by the step; with no workers also decodes them.
    void update(float step);
    int getWorkerThreadCount() const { return static_cast<int>(workers.size()); }
    size_t getClipCount();
    // Decodes the clips' queues full on the calling thread (tests, and the no-worker mode).
    void decodeAll();
    void setAudioInterfaceFactory(AudioInterfaceFactory* factory) { audioFactory = factory; }
    // "Theora" for ".ogv" is the kit's own.
    static bool isFormatRegistered(const std::string& formatName);

private:
    friend class VideoClip;
    VideoClip* pickClip();
    void decodeOne(VideoClip* clip, std::unique_lock<std::mutex>& guard);
    void workerLoop();

    std::mutex lock;
    std::condition_variable wake;   // work may be there
    std::condition_variable idle;   // a clip stopped being decoded
    std::vector<VideoClip*> clips;
    std::vector<std::thread> workers;
    bool stopping = false;
    AudioInterfaceFactory* audioFactory = nullptr;
};

// Where the kit's messages go (a damaged movie, a clip it cannot make);
// standard error when none is set.
void setLogFunction(void (*function)(const std::string& message));
void log(const std::string& message);

// The process's manager: made by init, destroyed (with its clips) by destroy.
extern VideoManager* manager;
void init(int workerThreads);
void destroy();
bool isInitialized();

}  // namespace theoraplayer
