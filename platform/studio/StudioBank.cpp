// Banks of the studio layer: reading a bank file through the caller's four
// file callbacks (blocking on the caller's thread, or on the system's loader
// thread), publishing its events, buses, VCAs, strings and parameters, and
// the bank calls.
//
// Sections: reading through the callbacks; parsing; publishing; the loader
// thread; bank calls.
#include <algorithm>
#include <cstring>
#include <functional>

#include "studio/StudioInternal.h"
#include "studio/StudioTest.h"

namespace studio {

namespace {

using BankGuard = std::lock_guard<std::recursive_mutex>;

// Holds one trace for the whole process. The code here touches it with Lock() held: a load call
// resets it, ReadBank fills in the callback figures when it ends, and StudioTest_LastLoadTrace
// copies it out. With a nonblocking load the callback figures stay at their reset values until the
// loader thread has finished reading.
StudioTestLoadTrace& LoadTrace() {
    static StudioTestLoadTrace trace;
    return trace;
}

// Hashes the thread id to a plain number, so that the caller's thread and the callbacks' thread
// can be stored in the trace and compared.
size_t BankThreadId() { return std::hash<std::thread::id>()(std::this_thread::get_id()); }

// ---------------------------------------------------------------------------
// Reading through the callbacks

class CallbackFile {
public:
    // Keeps a reference, not a copy, so the info must outlive this object. ReadBank's callers meet
    // that with the caller's struct in a blocking load and with the loader's local job in a
    // nonblocking one.
    explicit CallbackFile(const FMOD_STUDIO_BANK_INFO& info) : mInfo(info) {}
    ~CallbackFile() { Close(); }

    // The thread is noted once here. That is enough because ReadBank opens, reads and closes
    // within one call on one thread.
    FMOD_RESULT Open() {
        ++mCalls;
        mThread = BankThreadId();
        FMOD_RESULT r = mInfo.opencallback("", &mSize, &mHandle, mInfo.userdata);
        // Close depends on this flag: after a failed open there is no handle to close, so the
        // close callback must not run.
        if (r == FMOD_OK) mOpen = true;
        return r;
    }
    // Safe to call twice, because mOpen is cleared after the first close. ReadBank closes
    // explicitly so that the close is counted in the trace, and the destructor then finds nothing
    // left to do.
    void Close() {
        if (!mOpen) return;
        ++mCalls;
        mInfo.closecallback(mHandle, mInfo.userdata);
        mOpen = false;
    }
    FMOD_RESULT Seek(unsigned position) {
        ++mCalls;
        return mInfo.seekcallback(mHandle, position, mInfo.userdata);
    }
    // Exactly n bytes, in blocks of 16 KiB. A short read answered with
    // FMOD_ERR_FILE_EOF is the normal end of a file: it fails only when the
    // bytes asked for are not all there.
    FMOD_RESULT Read(void* out, unsigned n) {
        uint8_t* p = static_cast<uint8_t*>(out);
        while (n > 0) {
            // A read of 40000 bytes becomes blocks of 16384, 16384 and 7232.
            const unsigned ask = n < 16384 ? n : 16384;
            unsigned got = 0;
            ++mCalls;
            FMOD_RESULT r = mInfo.readcallback(mHandle, p, ask, &got, mInfo.userdata);
            // EOF is let through here and judged by the byte count below: a last block that
            // arrives whole together with FMOD_ERR_FILE_EOF still succeeds.
            if (r != FMOD_OK && r != FMOD_ERR_FILE_EOF) return r;
            // A callback that reports more than it was asked for would push p past the buffer and
            // wrap the unsigned n, so the loop must stop here.
            if (got > ask) return FMOD_ERR_FILE_BAD;
            if (got < ask) return FMOD_ERR_FILE_EOF;
            p += got;
            n -= got;
        }
        return FMOD_OK;
    }
    unsigned Size() const { return mSize; }
    size_t Calls() const { return mCalls; }
    size_t Thread() const { return mThread; }

private:
    const FMOD_STUDIO_BANK_INFO& mInfo;
    void* mHandle = nullptr;
    unsigned mSize = 0;
    bool mOpen = false;
    size_t mCalls = 0;
    size_t mThread = 0;
};

// ---------------------------------------------------------------------------
// Parsing

class BankReader {
public:
    // Refers to the caller's vector, which must stay alive and unchanged. Failure is sticky: once
    // a read does not fit, mOk stays false and later reads give zeros or empty text, so a caller
    // may read a whole record and test ok() afterwards.
    BankReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    bool ok() const { return mOk; }
    bool AtEnd() const { return mAt == mBytes.size(); }

    // Assembles the bytes from low to high, so the file is little-endian whatever the host is: 01
    // 02 00 00 gives 0x0201, or 513.
    uint32_t U32() {
        uint8_t b[4] = {};
        Take(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint16_t U16() {
        uint8_t b[2] = {};
        Take(b, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    float F32() {
        uint32_t bits = U32();
        float f;
        // Copies the bit pattern. A cast from uint32_t to float would convert the number instead,
        // and reading through a cast pointer would break the aliasing rules.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A text is a 16-bit byte length followed by that many bytes, without a terminator. An empty
    // text therefore takes two bytes, which is what the minimum record sizes in ParseBankChunk
    // count for it.
    std::string Text() {
        const uint16_t n = U16();
        if (!mOk || mAt + n > mBytes.size()) {
            mOk = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(mBytes.data() + mAt), n);
        mAt += n;
        return s;
    }
    FMOD_GUID Guid() {
        FMOD_GUID g{};
        g.Data1 = U32();
        g.Data2 = U16();
        g.Data3 = U16();
        Take(g.Data4, 8);
        return g;
    }
    // A count of records of at least `minBytes` each that can still fit.
    uint32_t Count(size_t minBytes) {
        const uint32_t n = U32();
        // The product is taken in 64 bits so that a huge count cannot wrap and pass. With 10 bytes
        // left, a count of 1 at 18 bytes each fails at once, so the loops never start on a count
        // the chunk cannot hold.
        if (mOk && static_cast<uint64_t>(n) * minBytes > mBytes.size() - mAt) mOk = false;
        return mOk ? n : 0;
    }
    void Bytes(std::vector<uint8_t>& out, uint32_t n) {
        if (!mOk || mAt + n > mBytes.size()) {
            mOk = false;
            return;
        }
        out.assign(mBytes.begin() + static_cast<ptrdiff_t>(mAt), mBytes.begin() + static_cast<ptrdiff_t>(mAt + n));
        mAt += n;
    }

private:
    // The output is zeroed on failure, so fixed-size fields such as the GUID tail hold defined
    // values even when the chunk is too short.
    void Take(void* out, size_t n) {
        if (!mOk || mAt + n > mBytes.size()) {
            mOk = false;
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, mBytes.data() + mAt, n);
        mAt += n;
    }
    const std::vector<uint8_t>& mBytes;
    size_t mAt = 0;
    bool mOk = true;
};

// The reads must follow the file's field order. The smallest parameter is 30 bytes, an empty name
// (2) plus seven 4-byte fields (28), which is the figure passed to Count for parameter lists.
studiobank::Parameter ReadBankParameter(BankReader& r) {
    studiobank::Parameter p;
    p.name = r.Text();
    p.id.data1 = r.U32();
    p.id.data2 = r.U32();
    p.minimum = r.F32();
    p.maximum = r.F32();
    p.defaultValue = r.F32();
    p.type = r.U32();
    p.flags = r.U32();
    return p;
}

// Appends to the bank's lists, so a chunk id that occurs twice adds to what the first one gave. A
// record cut short may already have been pushed when this returns false; ReadBank then reports an
// error and its callers drop the data.
bool ParseBankChunk(const char id[4], const std::vector<uint8_t>& bytes, studiobank::Bank& bank) {
    BankReader r(bytes);
    if (std::memcmp(id, "BANK", 4) == 0) {
        bank.guid = r.Guid();
        bank.path = r.Text();
    } else if (std::memcmp(id, "BUSS", 4) == 0) {
        // 18 is a 16-byte GUID plus an empty path. The ok() test ends the loop at the first bad
        // record instead of running through the rest of the count.
        for (uint32_t n = r.Count(18); n-- && r.ok();) {
            studiobank::Bus bus;
            bus.guid = r.Guid();
            bus.path = r.Text();
            bank.buses.push_back(bus);
        }
    } else if (std::memcmp(id, "VCAS", 4) == 0) {
        // 22 is a GUID (16), an empty path (2) and the count of the bus list (4). The buses are
        // stored as paths, not as indexes into the BUSS chunk.
        for (uint32_t n = r.Count(22); n-- && r.ok();) {
            studiobank::Vca vca;
            vca.guid = r.Guid();
            vca.path = r.Text();
            for (uint32_t m = r.Count(2); m-- && r.ok();) vca.buses.push_back(r.Text());
            bank.vcas.push_back(vca);
        }
    } else if (std::memcmp(id, "PRMS", 4) == 0) {
        for (uint32_t n = r.Count(30); n-- && r.ok();) bank.globals.push_back(ReadBankParameter(r));
    } else if (std::memcmp(id, "EVTS", 4) == 0) {
        for (uint32_t n = r.Count(60); n-- && r.ok();) {
            studiobank::Event e;
            e.guid = r.Guid();
            e.path = r.Text();
            e.bus = r.Text();
            e.flags = r.U32();
            e.lengthMs = r.I32();
            e.minDistance = r.F32();
            e.maxDistance = r.F32();
            e.soundSize = r.F32();
            e.rolloff = r.U32();
            e.volume = r.F32();
            e.fadeOutMs = r.U32();
            e.sound = r.I32();
            for (uint32_t m = r.Count(30); m-- && r.ok();) e.parameters.push_back(ReadBankParameter(r));
            for (uint32_t m = r.Count(14); m-- && r.ok();) {
                studiobank::UserProperty p;
                p.name = r.Text();
                p.type = r.I32();
                p.intValue = r.I32();
                p.floatValue = r.F32();
                p.stringValue = r.Text();
                e.properties.push_back(p);
            }
            bank.events.push_back(e);
        }
    } else if (std::memcmp(id, "SMPL", 4) == 0) {
        for (uint32_t n = r.Count(8); n-- && r.ok();) {
            studiobank::Sound s;
            s.format = r.U32();
            const uint32_t size = r.U32();
            // Bytes checks the size against what is left of the chunk before it copies, so a false
            // size cannot cause a large allocation.
            r.Bytes(s.bytes, size);
            bank.sounds.push_back(std::move(s));
        }
    } else {
        // "STRS" is rebuilt from the paths themselves; unknown chunks are skipped.
        return true;
    }
    // A chunk must be used up exactly. A bus chunk with a count of 0 and one spare byte after it
    // is rejected just like one that is too short.
    return r.ok() && r.AtEnd();
}

}  // namespace

// Reads header, directory and chunks in turn, then checks cross-references and decodes the sounds.
// It touches no live Bank object, so both load paths call it without holding Lock(). On failure
// the two outputs may be partly filled and must be discarded.
FMOD_RESULT ReadBank(const FMOD_STUDIO_BANK_INFO& info, studiobank::Bank& bank,
                     std::vector<std::shared_ptr<const Samples>>& samples) {
    CallbackFile file(info);
    FMOD_RESULT r = file.Open();
    // Each return after Open goes through here, so the file is closed and the trace written on
    // failure too. The close comes first so that its callback is included in the count, and runs
    // before the lock is taken.
    auto finish = [&](FMOD_RESULT result) {
        file.Close();
        BankGuard guard(Lock());
        LoadTrace().callbacks = file.Calls();
        LoadTrace().callbackThread = file.Thread();
        return result;
    };
    if (r != FMOD_OK) return finish(r);
    const unsigned size = file.Size();
    uint8_t header[12];
    if (size < sizeof header) return finish(FMOD_ERR_FORMAT);
    // The assignment inside the condition relies on FMOD_OK being zero: any other code is kept in
    // r and returned.
    if ((r = file.Read(header, sizeof header))) return finish(r);
    if (std::memcmp(header, "SBNK", 4) != 0) return finish(FMOD_ERR_FORMAT);
    // After the four magic bytes come the version and the chunk count, four bytes each, which
    // makes up the 12-byte header.
    std::vector<uint8_t> headerBytes(header + 4, header + 12);
    BankReader h(headerBytes);
    const uint32_t version = h.U32();
    const uint32_t count = h.U32();
    if (version != studiobank::kVersion) return finish(FMOD_ERR_VERSION);
    // The limit of 64 is tested first and keeps the sum small, at most 12 + 64 * 12 = 780, so the
    // 32-bit arithmetic cannot overflow.
    if (count > 64 || 12 + count * 12u > size) return finish(FMOD_ERR_FILE_BAD);
    std::vector<uint8_t> directory(count * 12u);
    // No seek is needed, as the directory starts right after the 12 header bytes just read. The
    // count test avoids a read for an empty directory.
    if (count && (r = file.Read(directory.data(), count * 12u))) return finish(r);
    bool sawBank = false;
    for (uint32_t i = 0; i < count; ++i) {
        char id[4];
        std::memcpy(id, directory.data() + i * 12, 4);
        // A directory entry is 12 bytes: a four-byte id, then offset and length as 32-bit numbers.
        std::vector<uint8_t> entry(directory.begin() + i * 12 + 4, directory.begin() + i * 12 + 12);
        BankReader d(entry);
        const uint32_t offset = d.U32(), length = d.U32();
        // Added in 64 bits, because an offset of 0xFFFFFFF0 and a length of 0x20 would wrap to
        // 0x10 in 32 bits and pass. The test also limits the chunk allocation below to the
        // reported file size.
        if (static_cast<uint64_t>(offset) + length > size) return finish(FMOD_ERR_FILE_BAD);
        std::vector<uint8_t> chunk(length);
        // Seeking for each chunk lets the chunks lie in the file in any order.
        if ((r = file.Seek(offset))) return finish(r);
        if (length && (r = file.Read(chunk.data(), length))) return finish(r);
        if (!ParseBankChunk(id, chunk, bank)) return finish(FMOD_ERR_FORMAT);
        if (std::memcmp(id, "BANK", 4) == 0) sawBank = true;
    }
    // The BANK chunk supplies the GUID that PublishBank uses to detect a bank that is already
    // loaded, so a file without one is refused.
    if (!sawBank) return finish(FMOD_ERR_FORMAT);
    // Checked after the loop because the sounds may come later in the file than the events. With 3
    // sounds the valid values are -1 to 2, where -1 means no sound; PublishBank indexes the
    // samples without a further test.
    for (const studiobank::Event& e : bank.events)
        if (e.sound < -1 || e.sound >= static_cast<int32_t>(bank.sounds.size())) return finish(FMOD_ERR_FORMAT);
    samples.clear();
    for (const studiobank::Sound& s : bank.sounds) {
        auto decoded = std::make_shared<Samples>();
        if ((r = DecodeSound(s, *decoded))) return finish(r);
        // One entry is added per sound, in the same order, so an event's sound index fits this
        // list as well.
        samples.push_back(decoded);
    }
    return finish(FMOD_OK);
}

// ---------------------------------------------------------------------------
// Publishing

FMOD_RESULT PublishBank(System* system, Bank* bank, studiobank::Bank& data,
                        std::vector<std::shared_ptr<const Samples>>& samples) {
    // The duplicate test comes before anything is created, so a refused bank has no buses, VCAs or
    // events to remove. Banks that are not yet loaded are ignored: of two pending loads of the
    // same file, the first to be published wins and the second gets FMOD_ERR_EVENT_ALREADY_LOADED.
    for (uint64_t b : system->banks) {
        Bank* other = Find<Bank>(AsHandle<void>(b));
        if (other && other != bank && other->state == FMOD_STUDIO_LOADING_STATE_LOADED &&
            SameGuid(other->guid, data.guid))
            return FMOD_ERR_EVENT_ALREADY_LOADED;
    }
    bank->guid = data.guid;
    bank->path = data.path;
    bank->strings.clear();
    // String 0 is the bank itself, followed by buses, VCAs and events in file order. A bank with 2
    // buses, 1 VCA and 5 events has 9 strings; global parameters add none.
    bank->strings.emplace_back(data.guid, data.path);
    for (const studiobank::Bus& b : data.buses) {
        auto bus = std::make_unique<Bus>();
        bus->system = system;
        bus->bank = bank;
        bus->path = b.path;
        bus->guid = b.guid;
        bank->strings.emplace_back(b.guid, b.path);
        // The bank keeps handles rather than pointers, and DestroyBank uses them to remove the
        // objects again.
        bank->buses.push_back(AddObject(std::move(bus), Kind::BUS));
    }
    for (const studiobank::Vca& v : data.vcas) {
        auto vca = std::make_unique<Vca>();
        vca->system = system;
        vca->bank = bank;
        vca->path = v.path;
        vca->guid = v.guid;
        vca->buses = v.buses;
        bank->strings.emplace_back(v.guid, v.path);
        bank->vcas.push_back(AddObject(std::move(vca), Kind::VCA));
    }
    for (const studiobank::Parameter& p : data.globals) {
        Parameter g;
        g.desc = p;
        g.value = p.defaultValue;
        bank->globals.push_back(g);
    }
    for (const studiobank::Event& e : data.events) {
        auto desc = std::make_unique<EventDesc>();
        desc->bank = bank;
        desc->def = e;
        // The sample data is shared through the pointer, so several events can use one sound
        // without copying it.
        if (e.sound >= 0) desc->samples = samples[static_cast<size_t>(e.sound)];
        desc->lengthMs = e.lengthMs;
        // A negative length asks for the length of the sound: 96000 frames at a rate of 48000 give
        // 2000 ms. Without a sound it becomes 0.
        if (desc->lengthMs < 0)
            desc->lengthMs = desc->samples ? static_cast<int32_t>(desc->samples->Frames() * 1000 / desc->samples->rate) : 0;
        bank->strings.emplace_back(e.guid, e.path);
        bank->events.push_back(AddObject(std::move(desc), Kind::EVENT));
    }
    // Set last, once the lists are complete, since the bank calls that go through LoadedBank take
    // this state as leave to read them.
    bank->state = FMOD_STUDIO_LOADING_STATE_LOADED;
    return FMOD_OK;
}

// Second half of a nonblocking load: the loader thread only parks its result in the pending
// fields, and the bank's objects are created here. This takes no lock itself, while the loader
// writes those fields under Lock(), so the caller must hold it.
void PublishFinishedLoads(System* system) {
    for (uint64_t b : std::vector<uint64_t>(system->banks)) {
        Bank* bank = Find<Bank>(AsHandle<void>(b));
        if (!bank || !bank->pendingReady) continue;
        // Cleared first so that each result is handled once, whether publishing succeeds or fails.
        bank->pendingReady = false;
        FMOD_RESULT r = bank->pendingResult;
        if (r == FMOD_OK) r = PublishBank(system, bank, *bank->pendingData, bank->pendingSamples);
        bank->pendingData.reset();
        bank->pendingSamples.clear();
        // A failed bank stays in the system's list with its handle intact, so the caller can still
        // query its state and must unload it.
        if (r != FMOD_OK) {
            bank->state = FMOD_STUDIO_LOADING_STATE_ERROR;
            bank->loadError = r;
        }
    }
}

// Also works for a bank that is still loading or has failed, whose object lists are empty. An
// unknown handle is ignored.
void DestroyBank(System* system, uint64_t bankHandle) {
    Bank* bank = Find<Bank>(AsHandle<void>(bankHandle));
    if (!bank) return;
    for (uint64_t e : bank->events) {
        EventDesc* desc = Find<EventDesc>(AsHandle<void>(e));
        // Instances go before the description they belong to. The loop walks a copy, so a change
        // to desc->instances during DestroyInstance cannot disturb it.
        if (desc)
            for (uint64_t i : std::vector<uint64_t>(desc->instances)) DestroyInstance(system, i);
        RemoveObject(e);
    }
    for (uint64_t h : bank->buses) RemoveObject(h);
    for (uint64_t h : bank->vcas) RemoveObject(h);
    auto& list = system->banks;
    list.erase(std::remove(list.begin(), list.end(), bankHandle), list.end());
    // Must come last, because the loops above still read the handle lists through the bank
    // pointer.
    RemoveObject(bankHandle);
}

// ---------------------------------------------------------------------------
// The loader thread

void LoaderMain(System* system) {
    for (;;) {
        LoadJob job;
        {
            std::unique_lock<std::mutex> lock(system->loaderMutex);
            system->loaderWake.wait(lock, [&] { return system->loaderStop || !system->loaderQueue.empty(); });
            // Stop is tested before the queue is used, so jobs still waiting at shutdown are
            // dropped unread.
            if (system->loaderStop) return;
            job = system->loaderQueue.front();
            system->loaderQueue.pop_front();
        }
        auto data = std::make_shared<studiobank::Bank>();
        std::vector<std::shared_ptr<const Samples>> samples;
        const FMOD_RESULT r = ReadBank(job.info, *data, samples);
        BankGuard guard(Lock());
        // The job carries a handle, not a pointer, because the bank can be unloaded during the
        // read. Looking it up again under the lock shows whether it still exists.
        Bank* bank = Find<Bank>(AsHandle<void>(job.bank));
        if (!bank) continue;  // unloaded meanwhile
        bank->pendingResult = r;
        bank->pendingData = data;
        bank->pendingSamples = std::move(samples);
        // PublishFinishedLoads looks at this flag before it uses the other pending fields; all of
        // them are written under the same lock.
        bank->pendingReady = true;
    }
}

}  // namespace studio

using namespace studio;

namespace {
// A loaded bank, or the code that says why there is none.
FMOD_RESULT LoadedBank(FMOD_STUDIO_BANK* handle, Bank*& out) {
    // The pointer is filled in even when the state test fails, so callers must go by the returned
    // code.
    out = Find<Bank>(handle);
    if (!out) return FMOD_ERR_INVALID_HANDLE;
    if (out->state != FMOD_STUDIO_LOADING_STATE_LOADED) return FMOD_ERR_STUDIO_NOT_LOADED;
    return FMOD_OK;
}
}  // namespace

// ---------------------------------------------------------------------------
// Bank calls

FMOD_RESULT FMOD_Studio_System_LoadBankCustom(FMOD_STUDIO_SYSTEM* handle, const FMOD_STUDIO_BANK_INFO* info,
                                              uint32_t flags, FMOD_STUDIO_BANK** out) {
    // A unique_lock, since the blocking path has to release and retake it around the file read.
    std::unique_lock<std::recursive_mutex> lock(Lock());
    if (FMOD_RESULT injected = Enter("System_LoadBankCustom")) return injected;
    System* system = Find<System>(handle);
    if (!system) return FMOD_ERR_INVALID_HANDLE;
    if (!system->initialized) return FMOD_ERR_STUDIO_UNINITIALIZED;
    // The size must match this build's struct exactly, and all four callbacks are required. The
    // userdata is passed on as a bare pointer, so for a nonblocking load it must stay valid after
    // this call, until the loader has closed the file.
    if (!info || !out || info->size != static_cast<int>(sizeof(FMOD_STUDIO_BANK_INFO)) || !info->opencallback ||
        !info->closecallback || !info->readcallback || !info->seekcallback || info->userdatalength != 0)
        return FMOD_ERR_INVALID_PARAM;
    if (flags & ~FMOD_STUDIO_LOAD_BANK_NONBLOCKING) return FMOD_ERR_INVALID_PARAM;
    LoadTrace() = StudioTestLoadTrace();
    LoadTrace().callerThread = BankThreadId();

    auto bank = std::make_unique<Bank>();
    bank->system = system;
    if (flags & FMOD_STUDIO_LOAD_BANK_NONBLOCKING) {
        const uint64_t h = AddObject(std::move(bank), Kind::BANK);
        // The bank is registered before its job is queued, so the handle is valid as soon as the
        // caller has it, although there is nothing in the bank yet.
        system->banks.push_back(h);
        {
            std::lock_guard<std::mutex> queueGuard(system->loaderMutex);
            system->loaderQueue.push_back(LoadJob{h, *info});
        }
        system->loaderWake.notify_one();
        *out = AsHandle<FMOD_STUDIO_BANK>(h);
        return FMOD_OK;
    }
    // Blocking: the file is read without the lock, so the mixer keeps playing.
    lock.unlock();
    studiobank::Bank data;
    std::vector<std::shared_ptr<const Samples>> samples;
    FMOD_RESULT r = ReadBank(*info, data, samples);
    lock.lock();
    if (r != FMOD_OK) return r;
    // The system may have been released while the lock was down, so the handle is looked up again
    // before the old pointer is used.
    if (!Find<System>(handle)) return FMOD_ERR_INVALID_HANDLE;
    // Taken before the move below leaves the unique_ptr empty.
    Bank* raw = bank.get();
    const uint64_t h = AddObject(std::move(bank), Kind::BANK);
    r = PublishBank(system, raw, data, samples);
    if (r != FMOD_OK) {
        // PublishBank refuses a duplicate before creating anything, so removing the bank object
        // undoes the whole load. The handle has not yet been added to the system's list.
        RemoveObject(h);
        return r;
    }
    system->banks.push_back(h);
    *out = AsHandle<FMOD_STUDIO_BANK>(h);
    return FMOD_OK;
}

// Uses Find instead of LoadedBank, so that a bank still loading or failed can be asked. A failed
// load shows in the state; the call itself still returns FMOD_OK.
FMOD_RESULT FMOD_Studio_Bank_GetLoadingState(FMOD_STUDIO_BANK* handle, FMOD_STUDIO_LOADING_STATE* state) {
    STUDIO_ENTER("Bank_GetLoadingState");
    Bank* bank = Find<Bank>(handle);
    if (!bank) return FMOD_ERR_INVALID_HANDLE;
    if (!state) return FMOD_ERR_INVALID_PARAM;
    *state = bank->state;
    return FMOD_OK;
}

// Reports the flag set by the two sample data calls below, which is separate from the bank's own
// loading state.
FMOD_RESULT FMOD_Studio_Bank_GetSampleLoadingState(FMOD_STUDIO_BANK* handle, FMOD_STUDIO_LOADING_STATE* state) {
    STUDIO_ENTER("Bank_GetSampleLoadingState");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    if (!state) return FMOD_ERR_INVALID_PARAM;
    *state = bank->sampleState;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_GetBusCount(FMOD_STUDIO_BANK* handle, int* count) {
    STUDIO_ENTER("Bank_GetBusCount");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(bank->buses.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_GetEventCount(FMOD_STUDIO_BANK* handle, int* count) {
    STUDIO_ENTER("Bank_GetEventCount");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(bank->events.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_GetEventList(FMOD_STUDIO_BANK* handle, FMOD_STUDIO_EVENTDESCRIPTION** array,
                                          int capacity, int* count) {
    STUDIO_ENTER("Bank_GetEventList");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    if (capacity < 0 || (capacity > 0 && !array)) return FMOD_ERR_INVALID_PARAM;
    // The count returned is the number written, not the total: 5 events with a capacity of 3 give
    // 3, and a capacity of 0 gives 0. GetEventCount gives the total.
    const int n = std::min(capacity, static_cast<int>(bank->events.size()));
    for (int i = 0; i < n; ++i) array[i] = AsHandle<FMOD_STUDIO_EVENTDESCRIPTION>(bank->events[i]);
    if (count) *count = n;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_GetVCACount(FMOD_STUDIO_BANK* handle, int* count) {
    STUDIO_ENTER("Bank_GetVCACount");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(bank->vcas.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_GetStringCount(FMOD_STUDIO_BANK* handle, int* count) {
    STUDIO_ENTER("Bank_GetStringCount");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    if (!count) return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(bank->strings.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_GetStringInfo(FMOD_STUDIO_BANK* handle, int index, FMOD_GUID* id, char* path, int size,
                                           int* retrieved) {
    STUDIO_ENTER("Bank_GetStringInfo");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    // Valid indexes run from 0, the bank's own entry, to one below GetStringCount.
    if (index < 0 || index >= static_cast<int>(bank->strings.size())) return FMOD_ERR_INVALID_PARAM;
    // The id is optional and is written before the path is copied, so it is filled in whatever
    // CopyText returns.
    if (id) *id = bank->strings[static_cast<size_t>(index)].first;
    return CopyText(bank->strings[static_cast<size_t>(index)].second, path, size, retrieved);
}

FMOD_RESULT FMOD_Studio_Bank_LoadSampleData(FMOD_STUDIO_BANK* handle) {
    STUDIO_ENTER("Bank_LoadSampleData");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    // Just sets the flag: the sounds were already decoded in ReadBank, so nothing is read or
    // waited for here.
    bank->sampleState = FMOD_STUDIO_LOADING_STATE_LOADED;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Studio_Bank_UnloadSampleData(FMOD_STUDIO_BANK* handle) {
    STUDIO_ENTER("Bank_UnloadSampleData");
    Bank* bank = nullptr;
    if (FMOD_RESULT r = LoadedBank(handle, bank)) return r;
    // A second unload in a row gets FMOD_ERR_STUDIO_NOT_LOADED. The decoded samples stay in
    // memory, since only the flag changes.
    if (bank->sampleState != FMOD_STUDIO_LOADING_STATE_LOADED) return FMOD_ERR_STUDIO_NOT_LOADED;
    bank->sampleState = FMOD_STUDIO_LOADING_STATE_UNLOADED;
    return FMOD_OK;
}

// Accepts a bank in any state. If its file is still being read, the loader later finds the handle
// gone and discards the result.
FMOD_RESULT FMOD_Studio_Bank_Unload(FMOD_STUDIO_BANK* handle) {
    STUDIO_ENTER("Bank_Unload");
    Bank* bank = Find<Bank>(handle);
    if (!bank) return FMOD_ERR_INVALID_HANDLE;
    DestroyBank(bank->system, bank->handle);
    return FMOD_OK;
}

// Returns a copy made under the lock, so a load that finishes later does not change what the
// caller holds.
StudioTestLoadTrace StudioTest_LastLoadTrace() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return LoadTrace();
}
