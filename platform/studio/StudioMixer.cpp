// The studio layer's mixer and its sound decoding: WAV (PCM 8/16/24/32-bit
// and 32-bit float) and Ogg Vorbis (libvorbisfile) decoded to float at bank
// load; every playing instance resampled (linear, by pitch and rate),
// scaled and panned into 48 kHz stereo float, summed and clipped; output
// through an SDL2 audio device whose callback runs the mixer.
//
// An instance's gain: its volume × the event's volume × the volumes of its
// bus and every bus above it (0 when one is muted) × the VCAs over those
// buses × the master channel group × the 3D attenuation × the fade-out.
// 3D: the nearest active listener the instance's mask allows (weight above
// 0) decides; distance d against the minimum and maximum distance (the
// instance's properties when set, else the event's): 1 up to the minimum;
// beyond it min/d (inverse rolloff) or (max − d)/(max − min) (linear); 0
// from the maximum on; times the listener's weight. Pan: the direction to
// the source on the listener's right axis (up × forward), constant power:
// left cos((p + 1)·π/4), right sin((p + 1)·π/4) of the mono sum. A 2D event
// plays its channels as they are (mono on both sides, at full gain).
//
// Sections: decoding; gain and pan; mixing; the device.
#include <SDL2/SDL.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "studio/StudioInternal.h"
#include "studio/StudioTest.h"

namespace studio {

namespace {

// ---------------------------------------------------------------------------
// Decoding

uint32_t MixerLe32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift, so a high bit in p[3] does not overflow a
    // signed int. Reading byte by byte also works at odd addresses, which chunk bodies can have.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t MixerLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Walks the chunk list once, noting the format fields and where the data lies, and converts after
// the walk, so "fmt " may come before or after "data". With repeated chunks the last one counts.
// `out` is written after the last check that can fail, so a refused file leaves it as it was.
FMOD_RESULT DecodeWav(const std::vector<uint8_t>& b, Samples& out) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return FMOD_ERR_FORMAT;
    size_t at = 12;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Needs a whole 8-byte chunk header; a shorter tail after the last chunk is ignored.
    while (at + 8 <= b.size()) {
        const uint32_t size = MixerLe32(b.data() + at + 4);
        const uint8_t* body = b.data() + at + 8;
        // The loop condition keeps this subtraction from wrapping. A chunk that claims more bytes
        // than remain refuses the file, so the body reads below stay inside the buffer.
        if (size > b.size() - at - 8) return FMOD_ERR_FORMAT;
        if (!std::memcmp(b.data() + at, "fmt ", 4)) {
            // The fields read below reach up to byte 15 of the body.
            if (size < 16) return FMOD_ERR_FORMAT;
            format = MixerLe16(body);
            channels = MixerLe16(body + 2);
            rate = MixerLe32(body + 4);
            bits = MixerLe16(body + 14);
            // The sub-format takes bytes 24 and 25, hence the minimum of 26. A shorter extensible
            // chunk keeps 0xFFFE and is refused by the format test after the loop.
            if (format == 0xFFFE && size >= 26) format = MixerLe16(body + 24);  // extensible: the sub-format
        } else if (!std::memcmp(b.data() + at, "data", 4)) {
            data = body;
            dataSize = size;
        }
        // Chunks are padded to an even length that the size field does not count: a size of 5
        // moves on by 8 + 5 + 1 = 14 bytes. A missing last pad byte merely ends the loop.
        at += 8 + size + (size & 1);
    }
    if (!data || channels < 1 || channels > 2 || rate < 1000 || rate > 384000) return FMOD_ERR_FORMAT;
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) return FMOD_ERR_FORMAT;
    const size_t bytes = bits / 8;
    // Rounds down to whole samples, then to whole frames: 11 bytes of 16-bit stereo give 11 / 2 =
    // 5 samples, then 5 / 2 * 2 = 4, so two frames.
    const size_t count = dataSize / bytes / channels * channels;
    out.channels = channels;
    out.rate = static_cast<int>(rate);
    out.data.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytes;
        float v = 0;
        if (flt) {
            std::memcpy(&v, p, 4);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with its middle at 128: 0 becomes -1, 128 becomes 0 and 255
            // about 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(MixerLe16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of a 32-bit word so that the shift back down by 8
            // copies the sign: FF FF FF becomes 0xFFFFFF00, which is -256, then -1.
            const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                                   static_cast<uint32_t>(p[2]) << 24) >> 8;
            v = s / 8388608.0f;
        } else {
            v = static_cast<int32_t>(MixerLe32(p)) / 2147483648.0f;
        }
        out.data[i] = v;
    }
    return FMOD_OK;
}

// The in-memory file behind the three callbacks below. It points to the caller's bytes without
// owning them, and `at` stays between 0 and their size, which lets OggRead subtract without
// wrapping.
struct OggMemory {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

// Follows fread: copies what is left up to the request and returns the count of whole items, 0 at
// the end of the bytes. The last line also avoids dividing by an item size of 0.
size_t OggRead(void* ptr, size_t size, size_t nmemb, void* source) {
    OggMemory* m = static_cast<OggMemory*>(source);
    const size_t want = size * nmemb;
    const size_t left = m->bytes->size() - m->at;
    const size_t n = want < left ? want : left;
    std::memcpy(ptr, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    OggMemory* m = static_cast<OggMemory*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                                                                 : static_cast<int64_t>(m->bytes->size());
    const int64_t to = base + offset;
    // A position equal to the size is allowed, because libvorbisfile seeks to the end to learn the
    // length. A refused seek leaves the position unchanged.
    if (to < 0 || to > static_cast<int64_t>(m->bytes->size())) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}
long OggTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->at); }

FMOD_RESULT DecodeOgg(const std::vector<uint8_t>& bytes, Samples& out) {
    OggMemory memory{&bytes, 0};
    // The close callback is null because the bytes belong to the caller, so ov_clear has nothing
    // to close.
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    OggVorbis_File file;
    // When opening fails libvorbisfile has already cleared `file`, so this path has no ov_clear;
    // the exits after it each need one.
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return FMOD_ERR_FORMAT;
    vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        ov_clear(&file);
        return FMOD_ERR_FORMAT;
    }
    out.channels = info->channels;
    out.rate = static_cast<int>(info->rate);
    out.data.clear();
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // 4096 is an upper limit, and a call may return fewer frames. 0 means the end of the
        // stream and a negative value an error.
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames < 0) {
            // A hole is a gap in the data from which the decoder recovers, so decoding goes on and
            // the sound after the gap follows directly on the sound before it. Other errors refuse
            // the whole sound.
            if (frames == OV_HOLE) continue;
            ov_clear(&file);
            return FMOD_ERR_FORMAT;
        }
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < out.channels; ++c) out.data.push_back(pcm[c][f]);
    }
    ov_clear(&file);
    return FMOD_OK;
}

// ---------------------------------------------------------------------------
// Gain and pan

struct MixPlan {
    bool audible = false;
    float left = 1, right = 1;  // per-side gain of a mono sum (3D), or per channel (2D)
    bool mono = false;          // 3D: mix the source down to mono first
};

// Multiplies the volumes from `route` up to the master bus. `paused` is set when a bus on the way
// is paused and is not cleared here, so the caller must start it at false. A path with no bus
// object adds no factor of its own, but VCAs naming it still count.
float BusChainGain(System* system, const std::string& route, bool& paused) {
    float gain = 1;
    std::string path = route.empty() ? "bus:/" : route;
    for (;;) {
        if (Bus* bus = FindBusByPath(system, path)) {
            if (bus->paused) paused = true;
            gain *= bus->mute ? 0.0f : bus->volume;
        }
        for (uint64_t b : system->banks) {
            Bank* bank = Find<Bank>(AsHandle<void>(b));
            // VCAs come from every loaded bank, not just the event's own, since a bank may hold a
            // VCA over another bank's bus.
            if (!bank || bank->state != FMOD_STUDIO_LOADING_STATE_LOADED) continue;
            for (uint64_t v : bank->vcas) {
                Vca* vca = Find<Vca>(AsHandle<void>(v));
                if (!vca) continue;
                for (const std::string& scaled : vca->buses)
                    if (scaled == path) gain *= vca->volume;
            }
        }
        if (path == "bus:/") break;
        const size_t slash = path.find_last_of('/');
        // Goes one level up: "bus:/a/b" has its last slash at 6 and becomes "bus:/a", whose slash
        // at 4 leads to "bus:/". A path without a slash goes straight to the master bus. Each step
        // shortens the path or reaches the master, so the loop ends.
        path = slash == std::string::npos || slash < 5 ? "bus:/" : path.substr(0, slash);
        if (path == "bus:") path = "bus:/";
    }
    return gain;
}

MixPlan PlanInstance(System* system, const Instance& inst, bool& paused) {
    MixPlan plan;
    const studiobank::Event& def = inst.desc->def;
    // Computed before the 2D/3D split, so `paused` is reported for both kinds.
    const float base = inst.volume * def.volume * BusChainGain(system, def.bus, paused) * system->masterVolume;
    if (!(def.flags & studiobank::EVENT_3D)) {
        plan.audible = base > 0;
        plan.left = plan.right = base;
        return plan;
    }
    // A negative property means it is not set. 0 is a real value and overrides the event's
    // distance.
    const float minD = inst.properties[FMOD_STUDIO_EVENT_PROPERTY_MINIMUM_DISTANCE] >= 0
                           ? inst.properties[FMOD_STUDIO_EVENT_PROPERTY_MINIMUM_DISTANCE]
                           : def.minDistance;
    const float maxD = inst.properties[FMOD_STUDIO_EVENT_PROPERTY_MAXIMUM_DISTANCE] >= 0
                           ? inst.properties[FMOD_STUDIO_EVENT_PROPERTY_MAXIMUM_DISTANCE]
                           : def.maxDistance;
    int best = -1;
    float bestD = 0;
    for (int i = 0; i < system->numListeners; ++i) {
        if (!(inst.listenerMask >> i & 1u) || system->listeners[i].weight <= 0) continue;
        const FMOD_VECTOR& l = system->listeners[i].attributes.position;
        const FMOD_VECTOR& s = inst.attributes.position;
        const float d = std::sqrt((s.x - l.x) * (s.x - l.x) + (s.y - l.y) * (s.y - l.y) + (s.z - l.z) * (s.z - l.z));
        // The strict comparison gives a tie to the listener with the lower index.
        if (best < 0 || d < bestD) best = i, bestD = d;
    }
    if (best < 0) return plan;
    const Listener& listener = system->listeners[best];
    float att;
    // The order of these tests keeps the divisions valid: past the first two, minD < bestD < maxD
    // holds, so neither divisor is 0 even when both distances are equal. With minimum 2, maximum
    // 10 and distance 6, linear gives 4 / 8 = 0.5 and inverse 2 / 6 = 0.33.
    if (bestD <= minD) {
        att = 1;
    } else if (bestD >= maxD) {
        att = 0;
    } else if (def.rolloff == studiobank::ROLLOFF_LINEAR) {
        att = (maxD - bestD) / (maxD - minD);
    } else {
        att = minD / bestD;
    }
    const float gain = base * att * listener.weight;
    float pan = 0;
    // A source exactly at the listener has no direction: it stays in the centre, and the division
    // by the distance is skipped.
    if (bestD > 0) {
        const FMOD_VECTOR& u = listener.attributes.up;
        const FMOD_VECTOR& f = listener.attributes.forward;
        // With up (0,1,0) and forward (0,0,1) this gives (1,0,0), so a source at larger x is heard
        // on the right.
        const FMOD_VECTOR right{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
        const FMOD_VECTOR& l = listener.attributes.position;
        const FMOD_VECTOR& s = inst.attributes.position;
        pan = ((s.x - l.x) * right.x + (s.y - l.y) * right.y + (s.z - l.z) * right.z) / bestD;
        // Rounding, or up and forward vectors longer than 1, can push the value past the ends of
        // the range.
        pan = std::min(1.0f, std::max(-1.0f, pan));
    }
    // Maps pan -1..1 to an angle of 0..π/2: -1 gives left 1 and right 0, 0 gives about 0.707 on
    // both sides, and 1 gives left 0 and right 1.
    const float angle = (pan + 1) * 0.78539816339744831f;
    plan.mono = true;
    plan.left = gain * std::cos(angle);
    plan.right = gain * std::sin(angle);
    plan.audible = gain > 0;
    return plan;
}

// ---------------------------------------------------------------------------
// Mixing

void MixInstance(Instance& inst, const MixPlan& plan, float* out, int frames) {
    const Samples& s = *inst.desc->samples;
    const size_t total = s.Frames();
    // An empty sound counts as finished at once; the loop below relies on at least one frame for
    // its wrap and its indexes.
    if (total == 0) {
        inst.reachedEnd = true;
        return;
    }
    const bool loop = (inst.desc->def.flags & studiobank::EVENT_LOOP) != 0;
    // Source frames per output frame: 44100 Hz at pitch 1 gives 0.91875. It is a double, as the
    // cursor is, so the position does not drift audibly over a long sound.
    const double step = static_cast<double>(inst.pitch) * s.rate / kStudioSampleRate;
    const bool stopping = inst.state == FMOD_STUDIO_PLAYBACK_STOPPING;
    const float* d = s.data.data();
    const int ch = s.channels;
    for (int f = 0; f < frames; ++f) {
        if (inst.cursor >= static_cast<double>(total)) {
            if (!loop) {
                inst.reachedEnd = true;
                return;
            }
            // fmod rather than one subtraction, since a high pitch on a very short loop can step
            // over several passes. The fraction is kept, so the loop point stays smooth.
            inst.cursor = std::fmod(inst.cursor, static_cast<double>(total));
        }
        double fade = 1;
        if (stopping) {
            // The fade drops by fadeStep per output frame, so a fade of 1 with a step of 0.001
            // lasts about 1000 frames. Once it is used up, the rest of the buffer gets nothing
            // from this instance.
            if (inst.fade <= 0) return;
            fade = inst.fade;
            inst.fade -= inst.fadeStep;
        }
        const size_t i0 = static_cast<size_t>(inst.cursor);
        const double t = inst.cursor - static_cast<double>(i0);
        size_t i1 = i0 + 1;
        // The last frame blends into the first when looping; otherwise it is held, which keeps the
        // read inside the data.
        if (i1 >= total) i1 = loop ? 0 : i0;
        float a, b;
        if (ch == 1) {
            a = d[i0];
            b = d[i1];
            const float v = static_cast<float>((a + (b - a) * t) * fade);
            out[2 * f] += v * plan.left;
            out[2 * f + 1] += v * plan.right;
        } else {
            const float l = static_cast<float>(d[2 * i0] + (d[2 * i1] - d[2 * i0]) * t);
            const float r = static_cast<float>(d[2 * i0 + 1] + (d[2 * i1 + 1] - d[2 * i0 + 1]) * t);
            if (plan.mono) {
                // Halving the sum keeps two full-scale channels within full scale.
                const float v = static_cast<float>((l + r) * 0.5f * fade);
                out[2 * f] += v * plan.left;
                out[2 * f + 1] += v * plan.right;
            } else {
                out[2 * f] += static_cast<float>(l * fade) * plan.left;
                out[2 * f + 1] += static_cast<float>(r * fade) * plan.right;
            }
        }
        // Moves on whatever the gain is, so a muted or distant instance keeps its time and is
        // heard at the right place when it returns.
        inst.cursor += step;
    }
}

}  // namespace

FMOD_RESULT DecodeSound(const studiobank::Sound& sound, Samples& out) {
    switch (sound.format) {
        case studiobank::SOUND_WAV:
            return DecodeWav(sound.bytes, out);
        case studiobank::SOUND_OGG:
            return DecodeOgg(sound.bytes, out);
        default:
            return FMOD_ERR_FORMAT;
    }
}

// Takes no lock itself: StudioAudioCallback holds Lock() around the call, because instances, buses
// and banks are read and cursors, fades and the time counters are changed here.
void MixInto(System* system, float* out, int frames) {
    const auto t0 = std::chrono::steady_clock::now();
    // Instances add to the buffer, so it must start at zero; with nothing playing this is the
    // silence.
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kStudioChannels);
    for (uint64_t h : system->instances) {
        Instance* inst = Find<Instance>(AsHandle<void>(h));
        if (!inst || inst->paused || !inst->desc || !inst->desc->samples || inst->reachedEnd) continue;
        if (inst->state != FMOD_STUDIO_PLAYBACK_PLAYING && inst->state != FMOD_STUDIO_PLAYBACK_STOPPING) continue;
        bool busPaused = false;
        const MixPlan plan = PlanInstance(system, *inst, busPaused);
        // Skipped before mixing, so the cursor and the fade stand still and the sound resumes
        // where it was.
        if (busPaused) continue;
        MixInstance(*inst, plan, out, frames);
    }
    // Clips once, after the sum: 0.8 + 0.7 - 0.6 comes out as 0.9, where clipping after each
    // instance would give 0.4.
    for (int i = 0; i < frames * kStudioChannels; ++i) out[i] = std::min(1.0f, std::max(-1.0f, out[i]));
    // Time spent mixing against the length of sound made: 480 frames add 0.01 s to mixedSeconds,
    // and the ratio of the two is the mixer's load.
    system->mixSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    system->mixedSeconds += static_cast<double>(frames) / kStudioSampleRate;
}

// ---------------------------------------------------------------------------
// The device

namespace {
// Runs on SDL's audio thread and holds the layer's lock for the whole buffer, so long work under
// that lock elsewhere delays the sound.
void StudioAudioCallback(void* userdata, Uint8* stream, int len) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    System* system = static_cast<System*>(userdata);
    // `len` is in bytes: at 8 bytes a frame, 8192 bytes are 1024 frames.
    const int frames = len / static_cast<int>(sizeof(float) * kStudioChannels);
    float* out = reinterpret_cast<float*>(stream);
    MixInto(system, out, frames);
    if (system->recording) system->captured.insert(system->captured.end(), out, out + frames * kStudioChannels);
}
}  // namespace

bool OpenDevice(System* system) {
    // SDL counts these initialisations, so each successful one needs one SDL_QuitSubSystem: on the
    // failure path below, or in CloseDevice.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // SDL opens the device paused: the callback does not run until the
    // system knows its device, so Update stops mixing on the fixed clock first.
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kStudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kStudioChannels;
    want.samples = 1024;
    want.callback = StudioAudioCallback;
    want.userdata = system;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        system->device = device;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseDevice(System* system) {
    uint32_t device = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        // Takes the device out under the lock and closes it after the lock is released; closing
        // with it held could deadlock with the callback. The 0 left behind makes a second call do
        // nothing.
        std::swap(device, system->device);
    }
    if (!device) return;
    // Closing waits for SDL's thread, which may be waiting for the lock.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace studio
