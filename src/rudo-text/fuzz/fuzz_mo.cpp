// Message catalogues (gettext MO) of any bytes, as a bundle loads one: the
// header, then lookups through the hash table (or the sorted originals) of
// the game's usual strings and of every zero-ended piece of the input
// itself, so that the strings a catalogue does hold are found and their
// translations read.
#include <cstring>
#include <string>

#include "jb-core/JBStrongPtr.h"
#include "rudo-text/RUDOTextBundle.h"
#include "testing/JBFuzzLua.h"

namespace {

const char* const kWords[] = {"",
                              "Hello",
                              "Play",
                              "Quit",
                              "Options",
                              "Hello\x04"
                              "context",
                              "a"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        JBStrongPtr<RUDOTextBundle> bundle(new RUDOTextBundle());
        bundle->LoadFromBytes(data, size);
        for (const char* w : kWords) {
            if (const char* t = bundle->Lookup(w)) (void)strlen(t);
        }
        const std::string text(reinterpret_cast<const char*>(data), size);
        size_t at = 0;
        for (int n = 0; n < 64 && at < text.size(); ++n) {
            const char* piece = text.c_str() + at;
            if (const char* t = bundle->Lookup(piece)) (void)strlen(t);
            at += strlen(piece) + 1;
        }
    }
    JBFuzzLua::Collect();
    return 0;
}
