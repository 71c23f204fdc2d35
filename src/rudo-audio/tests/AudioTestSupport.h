// What the audio tests share: the sounds studio_oracle.py makes (once per
// test program), banks built from them, file callbacks over a byte vector,
// and the numpy mix check.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "studio/Studio.h"
#include "studio/StudioBankFormat.h"
#include "studio/StudioTest.h"
#include "testing/JBTestSupport.h"

namespace audiotest {

inline std::string OracleScript() { return std::string(JB_TEST_DIR) + "/studio_oracle.py"; }

// The folder of the generated sounds (tone_a.wav 440 Hz 0.6, tone_b.wav
// 660 Hz 0.7, stereo.wav, blip.wav 0.1 s, tone_a.ogg), made on first use.
inline const std::string& SoundDir() {
    // Both statics last until the program ends, so the tests share one folder and must not change
    // its files. A failed script is reported once and not run again; later callers still get the
    // path.
    static jbtest::TempDir dir;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string out;
        const int status = jbtest::RunPython(OracleScript(), {"sounds", dir.path()}, &out);
        if (status != 0) ADD_FAILURE() << "studio_oracle.py sounds failed: " << status << out;
    });
    return dir.path();
}

// The format comes from the bytes and not from the file's extension, so WAV and Ogg files go
// through the same call.
inline studiobank::Sound SoundFile(const std::string& name) {
    studiobank::Sound s;
    s.bytes = jbtest::ReadFileBytes(SoundDir() + "/" + name);
    s.format = studiobank::SniffSound(s.bytes);
    return s;
}

// The bank most tests use: "bank:/Test" with
//   event:/a      2D, loops tone_a.wav, bus:/sfx
//   event:/b      2D, loops tone_b.wav, bus:/sfx/loud
//   event:/space  3D, loops tone_a.wav, min 2 max 20, inverse rolloff
//   event:/line   3D, loops tone_a.wav, min 1 max 11, linear rolloff
//   event:/blip   2D oneshot blip.wav, fade 0
//   event:/ogg    2D, loops tone_a.ogg
//   event:/stereo 2D, loops stereo.wav
//   event:/props  parameters "Speed" (0-10, 2) and "Gear" (read-only), four user properties
// buses bus:/sfx, bus:/sfx/loud; VCA vca:/all over bus:/sfx; global parameter "Time" (0-24, 12).
inline studiobank::Bank TestBank(const std::string& path = "bank:/Test") {
    studiobank::Bank bank;
    bank.path = path;
    // Events name their sound by its place in this list: 0 tone_a.wav, 1 tone_b.wav, 2 blip.wav, 3
    // tone_a.ogg, 4 stereo.wav. Changing the order means changing the numbers given to `ev` below.
    bank.sounds = {SoundFile("tone_a.wav"), SoundFile("tone_b.wav"), SoundFile("blip.wav"), SoundFile("tone_a.ogg"),
                   SoundFile("stereo.wav")};
    bank.buses = {{"bus:/sfx", {}}, {"bus:/sfx/loud", {}}};
    bank.vcas = {{"vca:/all", {}, {"bus:/sfx"}}};
    studiobank::Parameter time;
    time.name = "Time";
    time.minimum = 0;
    time.maximum = 24;
    time.defaultValue = 12;
    time.flags = FMOD_STUDIO_PARAMETER_GLOBAL;
    bank.globals = {time};
    // An event given no bus goes to bus:/sfx, which puts all but event:/b directly under the bus
    // that vca:/all controls.
    auto ev = [&](const char* p, int sound, uint32_t flags, const char* bus = "bus:/sfx") {
        studiobank::Event e;
        e.path = p;
        e.sound = sound;
        e.flags = flags;
        e.bus = bus;
        return e;
    };
    bank.events.push_back(ev("event:/a", 0, studiobank::EVENT_LOOP));
    bank.events.push_back(ev("event:/b", 1, studiobank::EVENT_LOOP, "bus:/sfx/loud"));
    // The rolloff keeps the Event type's default here, while event:/line sets its own.
    studiobank::Event space = ev("event:/space", 0, studiobank::EVENT_LOOP | studiobank::EVENT_3D);
    space.minDistance = 2;
    space.maxDistance = 20;
    bank.events.push_back(space);
    studiobank::Event line = ev("event:/line", 0, studiobank::EVENT_LOOP | studiobank::EVENT_3D);
    line.minDistance = 1;
    line.maxDistance = 11;
    line.rolloff = studiobank::ROLLOFF_LINEAR;
    bank.events.push_back(line);
    studiobank::Event blip = ev("event:/blip", 2, studiobank::EVENT_ONESHOT);
    blip.fadeOutMs = 0;
    bank.events.push_back(blip);
    bank.events.push_back(ev("event:/ogg", 3, studiobank::EVENT_LOOP));
    bank.events.push_back(ev("event:/stereo", 4, studiobank::EVENT_LOOP));
    // Index -1 points at no entry of the sound list, so this event is there for its parameters and
    // properties.
    studiobank::Event props = ev("event:/props", -1, studiobank::EVENT_CUE);
    studiobank::Parameter speed;
    speed.name = "Speed";
    speed.minimum = 0;
    speed.maximum = 10;
    speed.defaultValue = 2;
    // The minimum and default are left as the Parameter type sets them.
    studiobank::Parameter gear;
    gear.name = "Gear";
    gear.maximum = 5;
    gear.flags = FMOD_STUDIO_PARAMETER_READONLY;
    // This order is the index scripts use: "Speed" is parameter 0.
    props.parameters = {speed, gear};
    // The first property keeps the default type and reads back as the number 7. The others each
    // set a type and fill the value field that goes with it.
    studiobank::UserProperty pi, pb, pf, ps;
    pi.name = "count";
    pi.intValue = 7;
    pb.name = "flag";
    pb.type = FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN;
    // A boolean travels in the integer field. The value 2 instead of 1 shows that a script still
    // gets plain true.
    pb.intValue = 2;
    pf.name = "ratio";
    pf.type = FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT;
    // A quarter is exact in binary, so tests can compare it with ==.
    pf.floatValue = 0.25f;
    ps.name = "label";
    ps.type = FMOD_STUDIO_USER_PROPERTY_TYPE_STRING;
    ps.stringValue = "hello";
    // The order is again the index, which makes "label" property 3.
    props.properties = {pi, pb, pf, ps};
    bank.events.push_back(props);
    return bank;
}

// File callbacks over a byte vector; counts what they were asked.
struct MemoryFile {
    // Tests fill the bytes and the failure switches first, then hand Info() to a load and read the
    // counters afterwards.
    std::vector<uint8_t> bytes;
    size_t at = 0;
    int opens = 0, closes = 0, reads = 0, seeks = 0;
    bool failOpen = false;
    // A nonzero value is reported at open in place of the true length, while reads still stop at
    // the real end of `bytes`.
    unsigned claimedSize = 0;  // 0: the real size
    // Each callback holds this for its whole run, so position and counters stay consistent when
    // calls come from another thread.
    std::mutex lock;

    // The info points back at this object, which must neither move nor die while the callbacks are
    // in use.
    FMOD_STUDIO_BANK_INFO Info() {
        FMOD_STUDIO_BANK_INFO info{};
        info.size = sizeof info;
        info.userdata = this;
        info.opencallback = [](const char*, unsigned* size, void** handle, void* ud) -> FMOD_RESULT {
            MemoryFile* f = static_cast<MemoryFile*>(ud);
            std::lock_guard<std::mutex> g(f->lock);
            // Counted before the failure check, so a refused open shows in `opens` too, with the
            // size and handle left unwritten.
            ++f->opens;
            if (f->failOpen) return FMOD_ERR_FILE_NOTFOUND;
            f->at = 0;
            *size = f->claimedSize ? f->claimedSize : static_cast<unsigned>(f->bytes.size());
            *handle = f;
            return FMOD_OK;
        };
        info.closecallback = [](void*, void* ud) -> FMOD_RESULT {
            MemoryFile* f = static_cast<MemoryFile*>(ud);
            std::lock_guard<std::mutex> g(f->lock);
            ++f->closes;
            return FMOD_OK;
        };
        info.readcallback = [](void*, void* buffer, unsigned size, unsigned* got, void* ud) -> FMOD_RESULT {
            MemoryFile* f = static_cast<MemoryFile*>(ud);
            std::lock_guard<std::mutex> g(f->lock);
            ++f->reads;
            // The inner min treats a position past the end as the end. With 100 bytes and `at` at
            // 120, it leaves 0 to copy; a plain subtraction would wrap to a huge count.
            const size_t n = std::min<size_t>(size, f->bytes.size() - std::min(f->at, f->bytes.size()));
            // Skipped when nothing is left, since `at` may then lie outside the vector.
            if (n) std::memcpy(buffer, f->bytes.data() + f->at, n);
            f->at += n;
            *got = static_cast<unsigned>(n);
            return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
        };
        info.seekcallback = [](void*, unsigned pos, void* ud) -> FMOD_RESULT {
            MemoryFile* f = static_cast<MemoryFile*>(ud);
            std::lock_guard<std::mutex> g(f->lock);
            ++f->seeks;
            // Any position is accepted, even one past the end; the next read answers it with zero
            // bytes and end of file.
            f->at = pos;
            return FMOD_OK;
        };
        return info;
    }
};

// The range is half open and counts floats, so a stereo frame takes two. `to` is cut to the
// vector's size, and an empty or reversed range gives 0 instead of dividing by zero. The samples
// {3, 4} give sqrt(25 / 2), about 3.54.
inline double Rms(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, samples.size());
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// One case of a numpy mix job.
struct MixSource {
    // A file name inside SoundDir(), not a full path.
    std::string wav;
    size_t offset;
    double left, right;
    bool monoSum = false;
};
struct MixCase {
    std::string name;
    // Interleaved stereo, so the job states half this many frames. A case with no sources is one
    // where silence is expected.
    std::vector<float> capture;
    std::vector<MixSource> sources;
    double tolerance = 1e-4;
};

// Runs the cases through studio_oracle.py; its report lines, and an
// expectation failure for every case numpy disagrees with.
inline std::string CheckMixWithNumpy(const std::vector<MixCase>& cases, const jbtest::TempDir& dir) {
    // The job is JSON written by hand without escaping, so case names, wav names and paths must
    // hold no quotes or backslashes.
    std::ostringstream job;
    job << "{\"cases\": [";
    for (size_t i = 0; i < cases.size(); ++i) {
        const MixCase& c = cases[i];
        // Named by index, so a case name with spaces or a repeated one does no harm to the files.
        const std::string file = dir.file("capture_" + std::to_string(i) + ".f32");
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.capture.data()),
                  static_cast<std::streamsize>(c.capture.size() * sizeof(float)));
        // Closing flushes the samples to disk before the script opens the file.
        out.close();
        job << (i ? "," : "") << "{\"name\": \"" << c.name << "\", \"capture\": \"" << file
            << "\", \"frames\": " << c.capture.size() / 2 << ", \"tolerance\": " << c.tolerance << ", \"sources\": [";
        for (size_t j = 0; j < c.sources.size(); ++j) {
            const MixSource& s = c.sources[j];
            // The stream's default of six digits would turn a gain of 0.176776695297 into
            // 0.176777, an error of the test's own making.
            job.precision(12);
            job << (j ? "," : "") << "{\"wav\": \"" << SoundDir() << "/" << s.wav << "\", \"offset\": " << s.offset
                << ", \"gain_left\": " << s.left << ", \"gain_right\": " << s.right
                << ", \"mono_sum\": " << (s.monoSum ? "true" : "false") << "}";
        }
        job << "]}";
    }
    job << "]}";
    const std::string jobFile = dir.file("mix_job.json");
    jbtest::WriteFileText(jobFile, job.str());
    std::string report;
    const int status = jbtest::RunPython(OracleScript(), {"mix", jobFile}, &report);
    // A mismatch does not end the test, so the caller still gets the report and can look for each
    // case in it.
    EXPECT_EQ(status, 0) << report;
    return report;
}

}  // namespace audiotest
