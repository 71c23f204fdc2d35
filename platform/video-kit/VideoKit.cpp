// The kit's manager, its worker threads and the clips' frame queues, times,
// seeks and sound hand-out.
#include "video-kit/VideoKit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "video-kit/VideoKitTheora.h"

namespace theoraplayer {

// Null outside init() and destroy(), which create and delete it.
VideoManager* manager = nullptr;

namespace {

void (*gLogFunction)(const std::string&) = nullptr;

// The clip kinds the manager makes: the Theora kind for ".ogv".
struct ClipFormat {
    const char* name;
    const char* extension;
};
constexpr ClipFormat kFormats[] = {{"Theora", ".ogv"}};

// Takes the field by reference so that the copy is made while the lock is held; passed by value it
// would be read before locking.
template <class T>
T ReadLocked(std::mutex& lock, const T& value) {
    std::lock_guard<std::mutex> guard(lock);
    return value;
}

template <class T>
void WriteLocked(std::mutex& lock, T& field, T value) {
    std::lock_guard<std::mutex> guard(lock);
    field = value;
}

// The smallest power of two not below v: 640 gives 1024, 512 stays 512, and 0 gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

// A null function brings back the output to stderr.
void setLogFunction(void (*function)(const std::string&)) { gLogFunction = function; }

// decodeStep calls this from worker threads with the clip's lock held, so a log function must not
// call clip methods that take that lock.
void log(const std::string& message) {
    if (gLogFunction)
        gLogFunction(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

DataSource::~DataSource() = default;
AudioInterface::~AudioInterface() = default;
AudioInterfaceFactory::~AudioInterfaceFactory() = default;

// ---------------------------------------------------------------------------
// Clip

VideoClip::~VideoClip() = default;

float VideoClip::getTimePosition() {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<float>(time);
}

float VideoClip::getDuration() const { return ReadLocked(lock, duration); }
int VideoClip::getFrameCount() const { return ReadLocked(lock, frameCount); }

// Counts ready slots rather than returning `count`, which also includes the slot a decoder is
// still filling.
int VideoClip::getReadyFramesCount() {
    std::lock_guard<std::mutex> guard(lock);
    int ready = 0;
    for (size_t i = 0; i < count; ++i) ready += frames[(head + i) % frames.size()].ready ? 1 : 0;
    return ready;
}

void VideoClip::setAutoRestart(bool value) {
    {
        std::lock_guard<std::mutex> guard(lock);
        autoRestart = value;
    }
    // A clip whose decoder stands at the end needs work again once restarting is on, so the
    // workers are woken.
    if (owner) owner->wake.notify_all();
}

// seekTarget is negative when no seek waits. It stays set until decodeStep has moved the demuxer,
// not merely until a worker picks it up.
bool VideoClip::isSeekPending() const { return ReadLocked(lock, seekTarget) >= 0; }
bool VideoClip::getAutoRestart() const { return ReadLocked(lock, autoRestart); }
void VideoClip::setPriority(float value) { WriteLocked(lock, priority, value); }
float VideoClip::getPriority() const { return ReadLocked(lock, priority); }
void VideoClip::setPlaybackSpeed(float value) { WriteLocked(lock, speed, value); }
float VideoClip::getPlaybackSpeed() const { return ReadLocked(lock, speed); }

void VideoClip::update(float step) {
    std::lock_guard<std::mutex> guard(lock);
    if (timer.playing) {
        time += double(step) * speed;
        if (time < 0.0) time = 0.0;
        // An unknown duration of 0 lets the clock run on; without this test the loop below would
        // not end.
        if (duration > 0.0f && time >= duration) {
            if (autoRestart) {
                // A loop, because one large step can cover several passes: with duration 10, a
                // time of 30.5 becomes 0.5 and `iteration` grows by 3.
                while (time >= duration) {
                    time -= duration;
                    ++iteration;
                }
            } else {
                time = duration;
            }
        }
    }
    // Runs under the lock taken above, which deliverAudio expects.
    deliverAudio();
}

// The clip's lock must be held. A front slot still being decoded hides whatever is behind it,
// which keeps frames in order.
VideoFrame* VideoClip::frontReady() {
    if (count == 0 || !frames[head].ready) return nullptr;
    return &frames[head];
}

// Returns the newest frame due, dropping late ones, or null when none is due. The frame stays in
// the queue, so repeated calls can return it again until popFrame releases it, a later call drops
// it as late, or a seek empties the queue.
VideoFrame* VideoClip::fetchNextFrame() {
    std::lock_guard<std::mutex> guard(lock);
    // While a seek waits, the queue still holds frames of the old position.
    if (seekTarget >= 0) return nullptr;
    // A frame is due once the clock has reached its start, in its pass.
    const int dueFrame = int(std::floor(time * fps + 1e-6));
    auto due = [&](const VideoFrame& f) {
        // Frames of an earlier pass are due whatever their number: once the clock has wrapped to
        // frame 3, frame 249 of the last pass is overdue.
        return f.iteration < iteration || (f.iteration == iteration && f.frameNumber <= dueFrame);
    };
    for (;;) {
        VideoFrame* front = frontReady();
        if (!front || !due(*front)) return nullptr;
        // Late: the frame after it is due as well.
        const VideoFrame& next = frames[(head + 1) % frames.size()];
        // With the clock at frame 7 and 5, 6, 7, 8 queued, 5 and 6 are dropped and 7 is returned.
        // The test on `count` matters because with one frame queued, the slot after it is not part
        // of the queue. If the next frame is not ready, the late one is shown rather than nothing.
        if (count > 1 && next.ready && due(next)) {
            front->ready = false;
            head = (head + 1) % frames.size();
            --count;
            continue;
        }
        return front;
    }
}

void VideoClip::popFrame() {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (count == 0 || !frames[head].ready) return;
        frames[head].ready = false;
        head = (head + 1) % frames.size();
        --count;
    }
    // One freed slot is work for one worker.
    if (owner) owner->wake.notify_one();
}

// Records the request and moves the clock at once; decodeStep later empties the queue and moves
// the demuxer. A second call before that replaces the target.
void VideoClip::seekToFrame(int frame) {
    {
        std::lock_guard<std::mutex> guard(lock);
        // With no known frame count there is no upper limit to apply.
        if (frameCount > 0) frame = std::min(frame, frameCount - 1);
        frame = std::max(frame, 0);
        seekTarget = frame;
        time = fps > 0.0f ? frame / double(fps) : 0.0;
        // Lets a clip that stopped at damage decode again from the new place.
        failed = false;
        audioRuns.clear();
        // The first sample frame to be heard: frame 50 at 25 fps is 2 s, so 88200 at 44100 Hz.
        // queueAudio cuts off what the demuxer delivers before it.
        audioFloor = int64_t(std::llround(time * audioFrequency));
    }
    if (owner) owner->wake.notify_all();
}

// Must be called without the clip's lock, since getDuration and seekToFrame take it themselves and
// the mutex is not recursive.
void VideoClip::seek(float seconds) {
    const double t = std::max(0.0, std::min(double(seconds), double(getDuration())));
    int frame = int(std::floor(t * fps + 1e-6));
    seekToFrame(frame);
    std::lock_guard<std::mutex> guard(lock);
    // seekToFrame put the clock at the frame's start; this restores the exact time. At 25 fps,
    // 1.03 s shows frame 25 while clock and sound start at 1.03 instead of 1.0.
    time = t;
    audioFloor = int64_t(std::llround(time * audioFrequency));
}

// The order matters: a waiting seek is work even after a failure or at the end, and a failed clip
// is not restarted.
bool VideoClip::needsDecoding() {
    std::lock_guard<std::mutex> guard(lock);
    if (seekTarget >= 0) return true;
    if (failed) return false;
    if (decoderAtEnd) return autoRestart;
    return count < frames.size();
}

// Does one piece of work: a seek, a restart or one frame. The lock is released around the slow
// demuxer calls, so the clip can be read and updated meanwhile; the manager's busy mark keeps a
// second thread off the demuxer.
void VideoClip::decodeStep() {
    std::string error;
    std::unique_lock<std::mutex> guard(lock);
    if (seekTarget >= 0) {
        const int target = seekTarget;
        head = count = 0;
        for (VideoFrame& f : frames) f.ready = false;
        guard.unlock();
        const bool reached = demuxer->SeekTo(target, error);
        guard.lock();
        // A newer seek may have arrived while the lock was released; its different target is kept
        // and served by the next step.
        if (seekTarget == target) seekTarget = -1;
        decodeIteration = iteration;
        // Not reaching the target without an error text counts as the end of the movie, from which
        // a restart is still possible; with a text the clip has failed.
        decoderAtEnd = !reached;
        if (!reached && !error.empty()) {
            failed = true;
            log("VIDEO: " + name + ": " + error + "; the movie stops there");
        }
        return;
    }
    if (failed) return;
    if (decoderAtEnd) {
        if (!autoRestart) return;
        guard.unlock();
        demuxer->Restart();
        guard.lock();
        // The decoder may be a pass ahead of the clock: frames of the next pass are queued with
        // the higher number and become due when update() wraps the time.
        ++decodeIteration;
        decoderAtEnd = false;
        return;
    }
    if (count >= frames.size()) return;
    // The tail slot is the decoder's until it is marked ready: readers stop at
    // the first frame not ready, and only this decoder adds frames.
    const size_t slot = (head + count) % frames.size();
    frames[slot].ready = false;
    // Reserves the slot before unlocking. popFrame may move the head meanwhile, but head + count
    // still leads to the same slots, so `slot` stays right.
    ++count;
    guard.unlock();
    const int number = demuxer->DecodeNext(frames[slot].buffer.data(), stride, error);
    guard.lock();
    if (number >= 0) {
        frames[slot].frameNumber = number;
        frames[slot].iteration = decodeIteration;
        frames[slot].ready = true;
        return;
    }
    // Nothing was decoded, so the reserved slot is given back.
    --count;
    if (number == TheoraDemuxer::END) {
        decoderAtEnd = true;
        const int decoded = demuxer->NextFrame();
        if (decoded == 0) {
            // Marked as failed so that a clip set to restart does not go round an empty movie
            // without end.
            failed = true;
            log("VIDEO: " + name + ": the movie has no frames");
        } else if (demuxer->Truncated()) {
            log("VIDEO: " + name + ": the file ends after " + std::to_string(decoded) + " frames, before the movie does");
        } else if (decoded < frameCount) {
            log("VIDEO: " + name + ": the movie ends after " + std::to_string(decoded) + " of its " +
                std::to_string(frameCount) + " frames");
        }
        // Takes the real length in place of the announced one: 240 frames at 25 fps make 9.6 s.
        // The clock then stops or wraps where the pictures end.
        if (decoded > 0 && decoded != frameCount) {
            frameCount = decoded;
            duration = float(decoded / double(fps));
        }
    } else {
        // Damage in the middle ends the movie there, as a file cut short
        // does: its duration and clock end after the last frame decoded.
        failed = true;
        log("VIDEO: " + name + ": " + error + "; the movie stops there");
        const int decoded = demuxer->NextFrame();
        if (decoded > 0 && decoded < frameCount) {
            frameCount = decoded;
            duration = float(decoded / double(fps));
        }
    }
}

// The demuxer's audio sink calls this. It takes the clip's lock itself, so the demuxer must not be
// run with that lock held.
void VideoClip::queueAudio(const float* samples, int frameCountIn, int64_t start) {
    std::lock_guard<std::mutex> guard(lock);
    const int channels = audioChannels;
    // With the floor at 1000, a block of 300 starting at 900 loses its first 100 and starts at
    // 1000. The cut is for the clock's own pass; a later pass begins at 0 again and must keep its
    // start.
    if (decodeIteration == iteration && start < audioFloor) {  // before the seek point
        const int64_t skip = std::min<int64_t>(frameCountIn, audioFloor - start);
        samples += skip * channels;
        frameCountIn -= int(skip);
        start += skip;
    }
    if (frameCountIn <= 0) return;
    AudioRun* run = audioRuns.empty() ? nullptr : &audioRuns.back();
    // A block that continues the last run is appended: after a run from 0 with 1024 frames, a
    // start of 1024 joins it. A gap or a new pass opens a new run, so each run's position still
    // matches the clock.
    if (!run || run->iteration != decodeIteration ||
        run->start + int64_t(run->samples.size() / channels) != start) {
        audioRuns.emplace_back();
        run = &audioRuns.back();
        run->iteration = decodeIteration;
        run->start = start;
    }
    run->samples.insert(run->samples.end(), samples, samples + size_t(frameCountIn) * channels);
}

// Hands out the sound up to the clock (clip lock held): whole runs of
// passes already over, the current pass's up to the sample due now.
void VideoClip::deliverAudio() {
    if (!audio) return;
    const int channels = audioChannels;
    // The clock in sample frames, with the same small allowance against rounding as in
    // fetchNextFrame.
    const int64_t clock = int64_t(std::floor(time * audioFrequency + 1e-6));
    while (!audioRuns.empty()) {
        AudioRun& run = audioRuns.front();
        const int64_t frames = int64_t(run.samples.size() / channels);
        int64_t end = frames;
        // For the current pass, a run starting at 1000 with 800 frames gives 500 at clock 1500,
        // and none while the clock is before its start.
        if (run.iteration == iteration)
            end = std::min<int64_t>(frames, std::max<int64_t>(0, clock - run.start));
        else if (run.iteration > iteration)
            break;
        if (end > int64_t(run.used)) {
            // Called with the clip's lock held, so the audio object must not call back into clip
            // methods that lock.
            audio->insertData(run.samples.data() + run.used * channels, int(end - run.used));
            run.used = size_t(end);
        }
        // A run partly handed out stays in front, and `used` marks where the next call continues.
        if (int64_t(run.used) < frames) break;
        audioRuns.pop_front();
    }
}

// ---------------------------------------------------------------------------
// Manager

bool VideoManager::isFormatRegistered(const std::string& formatName) {
    for (const ClipFormat& f : kFormats)
        if (formatName == f.name) return true;
    return false;
}

// With 0 workers no thread is started, and update() decodes on its caller's thread.
VideoManager::VideoManager(int workerThreads) {
    for (int i = 0; i < workerThreads; ++i) workers.emplace_back([this] { workerLoop(); });
}

// The order matters: workers are told to stop, woken and joined before the clips are deleted, so
// no decoding step is left running on one.
VideoManager::~VideoManager() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
    for (VideoClip* clip : clips) delete clip;
    clips.clear();
}

// Takes over `source` in every case, deleting it when the clip is refused. The returned clip
// belongs to the manager, and ends through destroyVideoClip or with the manager.
VideoClip* VideoManager::createVideoClip(DataSource* source, OutputMode mode, int precachedFrames,
                                         bool usePotStride) {
    if (!source) return nullptr;
    if (!isFormatRegistered(source->getFormatName()) || mode != FORMAT_RGB) {
        log("VIDEO: no clip kind for " + source->toString());
        delete source;
        return nullptr;
    }
    // Until it is added to `clips` no worker can see the clip, so the setup below needs no lock.
    std::unique_ptr<VideoClip> clip(new VideoClip);
    clip->name = source->toString();
    clip->demuxer.reset(new TheoraDemuxer(source));
    std::string error;
    if (!clip->demuxer->ReadHeaders(audioFactory != nullptr, error)) {
        log("VIDEO: " + clip->name + ": " + error);
        return nullptr;  // the demuxer deletes the source
    }
    TheoraDemuxer& d = *clip->demuxer;
    clip->width = d.Width();
    clip->height = d.Height();
    clip->fps = float(d.Fps());
    clip->frameCount = d.FrameCount();
    clip->duration = float(d.FrameCount() / d.Fps());
    // Bytes per row at 3 bytes a pixel: a width of 640 gives 1920, or 1024 * 3 = 3072 with the
    // power-of-two stride.
    clip->stride = (usePotStride ? NextPowerOfTwo(clip->width) : clip->width) * 3;
    // At least two slots, so that one frame can be on show while the next is decoded.
    clip->frames.resize(size_t(std::max(precachedFrames, 2)));
    for (VideoFrame& f : clip->frames) {
        f.buffer.assign(size_t(clip->stride) * clip->height, 0);
        f.width = clip->width;
        f.height = clip->height;
    }
    if (audioFactory && d.HasAudio()) {
        clip->audioChannels = d.AudioChannels();
        clip->audioFrequency = d.AudioRate();
        clip->audio.reset(audioFactory->createInstance(clip.get(), clip->audioChannels, clip->audioFrequency));
        VideoClip* self = clip.get();
        // Without an audio object no sink is set, and no sound piles up in the queue. The raw
        // pointer in the sink stays valid because the clip owns the demuxer.
        if (clip->audio)
            d.SetAudioSink([self](const float* s, int n, int64_t start) { self->queueAudio(s, n, start); });
    }
    clip->owner = this;
    VideoClip* made = clip.release();
    {
        std::lock_guard<std::mutex> guard(lock);
        clips.push_back(made);
    }
    wake.notify_all();
    return made;
}

// A pointer not in the list is ignored. Otherwise this blocks until a decoding step running on the
// clip has ended.
void VideoManager::destroyVideoClip(VideoClip* clip) {
    {
        std::unique_lock<std::mutex> guard(lock);
        auto it = std::find(clips.begin(), clips.end(), clip);
        if (it == clips.end()) return;
        idle.wait(guard, [clip] { return !clip->busy; });
        // Searched again because waiting released the lock, and the list may have changed under
        // the old iterator.
        clips.erase(std::find(clips.begin(), clips.end(), clip));
    }
    delete clip;
}

size_t VideoManager::getClipCount() {
    std::lock_guard<std::mutex> guard(lock);
    return clips.size();
}

void VideoManager::update(float step) {
    if (workers.empty()) decodeAll();
    std::vector<VideoClip*> list;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Works on a copy so that the clips are updated, and their sound handed out, without
        // holding the manager's lock.
        list = clips;
    }
    for (VideoClip* clip : list) clip->update(step);
}

void VideoManager::decodeAll() {
    std::unique_lock<std::mutex> guard(lock);
    for (VideoClip* clip : clips) {
        // Bounded: a restart, a seek and a full queue take at most this many steps.
        for (size_t i = 0; i < 2 * clip->frames.size() + 4 && !clip->busy && clip->needsDecoding(); ++i) {
            decodeOne(clip, guard);
        }
    }
}

// One decoding step of the clip outside the manager's lock, the clip marked
// busy meanwhile (so that it is neither picked twice nor destroyed).
void VideoManager::decodeOne(VideoClip* clip, std::unique_lock<std::mutex>& guard) {
    clip->busy = true;
    guard.unlock();
    clip->decodeStep();
    guard.lock();
    clip->busy = false;
    // All waiters are woken, since each waits for its own clip.
    idle.notify_all();
}

// The clip that needs frames most: the lowest fill for its priority.
VideoClip* VideoManager::pickClip() {
    VideoClip* best = nullptr;
    double bestScore = 0.0;
    for (VideoClip* clip : clips) {
        if (clip->busy || !clip->needsDecoding()) continue;
        size_t queued;
        float priority;
        {
            // The clip's lock is taken inside the manager's. Code holding a clip's lock must
            // therefore not take the manager's, or the two could deadlock.
            std::lock_guard<std::mutex> guard(clip->lock);
            queued = clip->count;
            priority = clip->priority;
        }
        // 2 of 8 frames at priority 1 score 0.25, 4 of 8 at priority 4 score 0.125, so the second
        // clip goes first. An empty queue scores 0 at whatever priority, and a tie goes to the
        // clip earlier in the list. The floor of 0.001 prevents dividing by zero or a negative
        // priority.
        const double score = (double(queued) / clip->frames.size()) / std::max(priority, 0.001f);
        if (!best || score < bestScore) {
            best = clip;
            bestScore = score;
        }
    }
    return best;
}

void VideoManager::workerLoop() {
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping) {
        VideoClip* clip = pickClip();
        if (!clip) {
            // The clips notify without holding the manager's lock, so a signal can fall between
            // pickClip and this wait and be lost; the 5 ms limit bounds the delay.
            wake.wait_for(guard, std::chrono::milliseconds(5));
            continue;
        }
        decodeOne(clip, guard);
    }
}

// ---------------------------------------------------------------------------
// The process's manager

void init(int workerThreads) {
    // A second call keeps the existing manager and ignores its thread count.
    if (!manager) manager = new VideoManager(workerThreads);
}

// Deletes the remaining clips as well, so clip pointers held elsewhere end here. Calling it
// without a manager does nothing.
void destroy() {
    delete manager;
    manager = nullptr;
}

bool isInitialized() { return manager != nullptr; }

}  // namespace theoraplayer
