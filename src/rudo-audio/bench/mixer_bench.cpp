// Mixer cost: N simultaneous 3D events (each its own looping tone, placed
// around the listener) mixed for S seconds of 48 kHz stereo, as a fraction
// of real time, beside SDL's own plain mixing (SDL_MixAudioFormat) of the
// same decoded samples, already made stereo, at one fixed volume each.
// The reference does no resampling, no 3D gain or pan, no bus chain: it is
// the floor a mixer of these samples cannot go below.
//
//   rudo-audio_mixer_bench [events=64] [seconds=10] [repeats=3]
//   (JB_BENCH_SMOKE set: defaults 8 events, 0.5 s, 1 repeat)
//
// Ratio: engine time / reference time (above 1 the engine is slower).
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "studio/Studio.h"
#include "studio/StudioBankFormat.h"
#include "studio/StudioTest.h"
#include "testing/JBBenchTiming.h"

namespace {

// The result is a complete WAV image: a 44-byte header, then mono 16-bit PCM at 48 kHz. 48000
// frames give 44 + 96000 bytes.
std::vector<uint8_t> ToneWav(double hz, double amplitude, int frames) {
    std::vector<uint8_t> b;
    // WAV fields are little-endian, so the shifts put the lowest byte first whatever the host's
    // own order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: "WAVE" (4), the format chunk (8 + 16) and the
    // data chunk's head (8) make 36, then two bytes per frame.
    u32(36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    // Bytes per second, 48000 frames of 2 bytes; the next field is the size of one frame.
    u32(96000);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(frames * 2);
    // An amplitude of 0.05 peaks at 1638 of 32767. lround rounds to the nearest step where a plain
    // cast would cut toward zero.
    for (int i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / 48000)))));
    return b;
}

struct BankBytesFile {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// The info carries a bare pointer to `f`, so the file must stay in place for as long as the
// callbacks can run. In main it is a local that outlives the system's release.
FMOD_STUDIO_BANK_INFO BenchBankInfo(BankBytesFile* f) {
    FMOD_STUDIO_BANK_INFO info{};
    info.size = sizeof info;
    info.userdata = f;
    info.opencallback = [](const char*, unsigned* size, void** handle, void* ud) -> FMOD_RESULT {
        auto* file = static_cast<BankBytesFile*>(ud);
        // Each open starts again from the first byte, whatever an earlier reader left in `at`.
        file->at = 0;
        *size = static_cast<unsigned>(file->bytes.size());
        *handle = file;
        return FMOD_OK;
    };
    info.closecallback = [](void*, void*) -> FMOD_RESULT { return FMOD_OK; };
    info.readcallback = [](void*, void* buffer, unsigned size, unsigned* got, void* ud) -> FMOD_RESULT {
        auto* file = static_cast<BankBytesFile*>(ud);
        // A request past the end is cut to what is left: 100 bytes asked with 40 remaining copies
        // 40, reports 40 and answers end of file. A request for exactly the remainder is still
        // FMOD_OK.
        const size_t n = std::min<size_t>(size, file->bytes.size() - file->at);
        std::memcpy(buffer, file->bytes.data() + file->at, n);
        file->at += n;
        *got = static_cast<unsigned>(n);
        return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    };
    info.seekcallback = [](void*, unsigned pos, void* ud) -> FMOD_RESULT {
        static_cast<BankBytesFile*>(ud)->at = pos;
        return FMOD_OK;
    };
    return info;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // A given argument wins over the smoke setting, which changes just the defaults.
    const int events = argc > 1 ? std::atoi(argv[1]) : smoke ? 8 : 64;
    const double seconds = argc > 2 ? std::atof(argv[2]) : smoke ? 0.5 : 10.0;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : smoke ? 1 : 3;
    const int block = 1024;
    // The cast drops a part block: 10 s is 468.75 blocks, so 468 are mixed, and the smoke run's
    // 0.5 s becomes 23.
    const int blocks = static_cast<int>(seconds * 48000 / block);

    // One bank: `events` 3D events, each looping a one-second tone of its own.
    studiobank::Bank bank;
    bank.path = "bank:/Bench";
    for (int i = 0; i < events; ++i) {
        studiobank::Sound s;
        s.format = studiobank::SOUND_WAV;
        // A whole number of Hz over one second is a whole number of cycles, so the loop joins
        // without a jump. Event 0 sounds at 200 Hz and event 63 at 2531 Hz.
        s.bytes = ToneWav(200 + 37 * i, 0.05, 48000);
        bank.sounds.push_back(s);
        studiobank::Event e;
        e.path = "event:/tone" + std::to_string(i);
        e.flags = studiobank::EVENT_3D | studiobank::EVENT_LOOP;
        e.sound = i;
        e.minDistance = 1;
        e.maxDistance = 50;
        bank.events.push_back(e);
    }
    StudioTest_SetCaptureMode(true, block);
    FMOD_STUDIO_SYSTEM* sys = nullptr;
    // Any result but FMOD_OK (0) counts as failure, and the `||` keeps Initialize from running
    // when Create failed.
    if (FMOD_Studio_System_Create(&sys, FMOD_VERSION) || FMOD_Studio_System_Initialize(sys, 256, 0, 0, nullptr)) {
        std::fprintf(stderr, "mixer_bench: no studio system\n");
        return 1;
    }
    BankBytesFile file{studiobank::Write(bank)};
    FMOD_STUDIO_BANK_INFO info = BenchBankInfo(&file);
    FMOD_STUDIO_BANK* loaded = nullptr;
    if (FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &loaded) != FMOD_OK) {
        std::fprintf(stderr, "mixer_bench: the bank does not load\n");
        return 1;
    }
    std::vector<std::vector<float>> stereo(static_cast<size_t>(events));
    for (int i = 0; i < events; ++i) {
        FMOD_STUDIO_EVENTDESCRIPTION* desc = nullptr;
        FMOD_STUDIO_EVENTINSTANCE* inst = nullptr;
        FMOD_Studio_System_GetEvent(sys, bank.events[static_cast<size_t>(i)].path.c_str(), &desc);
        FMOD_Studio_EventDescription_CreateInstance(desc, &inst);
        // The events stand on a circle of radius 5 centred on (0, 0, 0.5). With 64 events, number
        // 16 is 5.5 units from the origin and number 48 is 4.5, both between the minimum of 1 and
        // the maximum of 50.
        const float angle = static_cast<float>(2 * M_PI * i / events);
        FMOD_3D_ATTRIBUTES a{{5 * std::cos(angle), 0, 5 * std::sin(angle) + 0.5f}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
        FMOD_Studio_EventInstance_Set3DAttributes(inst, &a);
        FMOD_Studio_EventInstance_Start(inst);
        // The reference mixes the very samples the layer decoded, made stereo.
        std::vector<float> mono;
        int channels = 0, rate = 0;
        StudioTest_GetEventSamples(desc, mono, channels, rate);
        stereo[static_cast<size_t>(i)].resize(mono.size() * 2);
        // Frame f fills floats 2f and 2f + 1, so 48000 mono samples become 96000 floats.
        for (size_t f = 0; f < mono.size(); ++f) stereo[static_cast<size_t>(i)][2 * f] = stereo[static_cast<size_t>(i)][2 * f + 1] = mono[f];
    }
    FMOD_Studio_System_Update(sys);  // every instance playing from here on
    // Throws away what the update captured before the timed mixing starts.
    StudioTest_TakeCapture(sys);

    std::vector<float> out(static_cast<size_t>(block) * 2);
    // A sample of each run is added here and the sum is tested in the exit code, so the mixing has
    // a use and cannot be optimised away.
    double sink = 0;
    auto engine = [&] {
        for (int b = 0; b < blocks; ++b) StudioTest_Mix(sys, out.data(), block);
        sink += out[0];
    };
    // The read positions carry on from block to block and from one repeat to the next, as a
    // playing voice's would.
    std::vector<size_t> cursor(static_cast<size_t>(events), 0);
    auto reference = [&] {
        for (int b = 0; b < blocks; ++b) {
            // SDL adds each source to what the buffer already holds, so a block must begin at zero
            // or the one before would be heard again.
            std::memset(out.data(), 0, out.size() * sizeof(float));
            for (int i = 0; i < events; ++i) {
                std::vector<float>& src = stereo[static_cast<size_t>(i)];
                size_t& at = cursor[static_cast<size_t>(i)];
                // A block that would run past the end restarts the tone instead of being split. Of
                // 96000 floats, 46 blocks of 2048 are used and the last 1792 are skipped. The
                // source must hold at least one block.
                if (at + out.size() > src.size()) at = 0;
                // The length is in bytes, 2048 floats or 8192 bytes, and half of SDL's maximum
                // volume halves each sample.
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(src.data() + at),
                                   AUDIO_F32SYS, static_cast<Uint32>(out.size() * sizeof(float)), SDL_MIX_MAXVOLUME / 2);
                at += out.size();
            }
        }
        sink += out[0];
    };
    double engineSeconds = 0, referenceSeconds = 0;
    jbbench::BestPair(repeats, engine, reference, &engineSeconds, &referenceSeconds);
    // Counted from the whole blocks mixed, not from the seconds asked for: 468 blocks are 9.984 s.
    // Dividing by the asked time would make both sides look faster than they are.
    const double audio = static_cast<double>(blocks) * block / 48000;
    std::printf("mixer: %d 3D events, %.2f s of 48 kHz stereo audio, best of %d\n", events, audio, repeats);
    std::printf("  engine     %.4f s  (%.5f of real time)\n", engineSeconds, engineSeconds / audio);
    std::printf("  reference  %.4f s  (%.5f of real time, SDL_MixAudioFormat)\n", referenceSeconds,
                referenceSeconds / audio);
    std::printf("  ratio      %.2f  (engine / reference)\n", engineSeconds / referenceSeconds);
    FMOD_Studio_System_Release(sys);
    return sink == 12345.678 ? 2 : 0;
}
