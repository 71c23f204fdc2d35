// The studio layer's bank reader over any bytes, through file callbacks over
// memory as a custom bank load gives them: header, chunk directory, every
// chunk, and the sounds decoded (WAV, Ogg Vorbis).
//
// With JB_FUZZ_WRITE_SEEDS=DIR in the environment the program instead writes
// a few banks made by the bank writer into DIR and ends: one without sounds
// and one for each file in DIR/../sounds (make_corpus.py makes the seed
// corpus so, with sounds it writes itself or has oggenc encode).
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "studio/StudioBankFormat.h"
#include "studio/StudioInternal.h"

namespace {

struct BankBytes {
    const uint8_t* data;
    unsigned size;
    unsigned cursor;
};

FMOD_RESULT BankOpen(const char*, unsigned* filesize, void** handle, void* userdata) {
    BankBytes* b = static_cast<BankBytes*>(userdata);
    b->cursor = 0;
    *filesize = b->size;
    *handle = b;
    return FMOD_OK;
}

FMOD_RESULT BankClose(void*, void*) { return FMOD_OK; }

FMOD_RESULT BankRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void*) {
    BankBytes* b = static_cast<BankBytes*>(handle);
    unsigned n = b->size - b->cursor < sizebytes ? b->size - b->cursor : sizebytes;
    if (n) memcpy(buffer, b->data + b->cursor, n);
    b->cursor += n;
    *bytesread = n;
    return n < sizebytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT BankSeek(void* handle, unsigned pos, void*) {
    BankBytes* b = static_cast<BankBytes*>(handle);
    if (pos > b->size) return FMOD_ERR_FILE_COULDNOTSEEK;
    b->cursor = pos;
    return FMOD_OK;
}

std::vector<uint8_t> ReadSeedSound(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBankSeeds(const char* dir) {
    const std::string d(dir);
    studiobank::Bank bank;
    bank.path = "bank:/Master";
    studiobank::Bus bus;
    bus.path = "bus:/music";
    bank.buses.push_back(bus);
    studiobank::Vca vca;
    vca.path = "vca:/all";
    vca.buses = {"bus:/music"};
    bank.vcas.push_back(vca);
    studiobank::Parameter global;
    global.name = "time of day";
    bank.globals.push_back(global);
    studiobank::Event e;
    e.path = "event:/silent";
    e.flags = studiobank::EVENT_3D | studiobank::EVENT_ONESHOT;
    studiobank::Parameter p;
    p.name = "speed";
    p.maximum = 10;
    e.parameters.push_back(p);
    studiobank::UserProperty up;
    up.name = "tag";
    up.type = FMOD_STUDIO_USER_PROPERTY_TYPE_STRING;
    up.stringValue = "x";
    e.properties.push_back(up);
    bank.events.push_back(e);
    auto put = [&](const char* name, const studiobank::Bank& b) {
        std::vector<uint8_t> bytes = studiobank::Write(b);
        FILE* f = fopen((d + "/" + name).c_str(), "wb");
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) exit(1);
    };
    put("no-sounds.bank", bank);
    // One bank for each sound file in DIR/../sounds, named after it.
    const std::string sounds = d + "/../sounds";
    DIR* listing = opendir(sounds.c_str());
    if (!listing) exit(1);
    while (dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        studiobank::Bank withSound = bank;
        studiobank::Sound s;
        s.bytes = ReadSeedSound((sounds + "/" + entry->d_name).c_str());
        s.format = studiobank::SniffSound(s.bytes);
        if (!s.format) exit(1);
        withSound.sounds.push_back(s);
        withSound.events[0].sound = 0;
        put((std::string(entry->d_name) + ".bank").c_str(), withSound);
    }
    closedir(listing);
    exit(0);
}

}  // namespace

// The system's Ogg Vorbis library loses 8 bytes inside its open call when it
// refuses some damaged streams with a read error (it has cleared the file
// itself by then, so nothing the caller holds can free them): the leak
// checker would stop the run at the first such sound. Every other leak
// still stops it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = getenv("JB_FUZZ_WRITE_SEEDS")) WriteBankSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BankBytes bytes{data, static_cast<unsigned>(size), 0};
    FMOD_STUDIO_BANK_INFO info{};
    info.size = sizeof info;
    info.userdata = &bytes;
    info.opencallback = BankOpen;
    info.closecallback = BankClose;
    info.readcallback = BankRead;
    info.seekcallback = BankSeek;
    studiobank::Bank bank;
    std::vector<std::shared_ptr<const studio::Samples>> samples;
    studio::ReadBank(info, bank, samples);
    return 0;
}
