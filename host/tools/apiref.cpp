// rudo_apiref: writes the script API reference, read from the engine as a
// game's start script finds it (the host's whole start-up before the start
// script, without a window), or checks that a file holds it.
//
//     rudo_apiref OUTPUT.md          writes the reference
//     rudo_apiref --check FILE.md    exit 0 when FILE.md is current, else 1
//
// The host's progress lines go to standard output as it starts; the reference
// goes only to the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "kesp-host/KESPHostMain.h"
#include "rudo-host/YUTApiReference.h"

namespace {

// The one command that regenerates the checked-in reference.
const char kRegenerate[] = "scripts/api-reference.sh";

bool ReadWhole(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!(argc == 2 && argv[1][0] != '-') && !check) {
        std::fprintf(stderr, "usage: rudo_apiref OUTPUT.md | rudo_apiref --check FILE.md\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    // No window is opened: SDL needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    char* hostArgv[] = {argv[0], nullptr};
    HostInitContext(1, hostArgv);
    const std::string text = YUTWriteApiReference();
    KESPEndHostContext();

    if (check) {
        std::string current;
        if (!ReadWhole(path, &current) || current != text) {
            std::fprintf(stderr,
                         "error: %s is not the script API reference of this engine (a class or row was added, "
                         "changed or removed): regenerate it with %s and commit it\n",
                         path, kRegenerate);
            return 1;
        }
        std::printf("%s is current\n", path);
        return 0;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "error: could not write %s\n", path);
        return 1;
    }
    std::printf("wrote %s\n", path);
    return 0;
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the desktop libraries under SDL keep process-lifetime
// allocations that the leak checker would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2\n";
}
#endif
