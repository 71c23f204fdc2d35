// rudo_apiref: writes the script API reference, read from the engine as a
// game's start script finds it (the host's whole start-up before the start
// script, without a window) and from the `///` documentation in the face
// files of the source tree it was built from, or checks that a file holds it.
//
//     rudo_apiref OUTPUT.md                 writes the reference
//     rudo_apiref --check FILE.md           exit 0 when FILE.md is current, else 1
//     rudo_apiref --undocumented ALLOWANCE  lists the rows, constants and events
//                                           without documentation; exit 0 when
//                                           there are as many as ALLOWANCE says
//                                           (a number; 0 once all are written)
//
// RUDO_APIREF_SOURCE_DIR in the environment reads the face files of another
// checkout of the same code instead of the one the tool was built from.
//
// The host's progress lines go to standard output as it starts; the reference
// goes only to the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kesp-host/KESPHostMain.h"
#include "rudo-host/YUTApiDocs.h"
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

// The allowance: the first line that is a number (lines starting with '#'
// explain it); -1 when there is none.
long ReadAllowance(const char* path) {
    std::string text;
    if (!ReadWhole(path, &text)) return -1;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        char* end = nullptr;
        long value = std::strtol(line.c_str(), &end, 10);
        return end != line.c_str() && value >= 0 ? value : -1;
    }
    return -1;
}

// The undocumented entries against the allowance, which may only shrink: more
// fail (a new row needs its documentation), fewer fail too until the
// allowance is lowered, so that it never leaves room for a new gap.
int CheckUndocumented(const std::vector<std::string>& missing, const char* allowancePath) {
    for (const std::string& entry : missing) std::printf("undocumented: %s\n", entry.c_str());
    long allowed = ReadAllowance(allowancePath);
    long count = static_cast<long>(missing.size());
    if (allowed < 0) {
        std::fprintf(stderr, "error: %s holds no allowance (a number of undocumented entries)\n", allowancePath);
        return 1;
    }
    if (count > allowed) {
        std::fprintf(stderr,
                     "error: %ld rows, constants or events have no documentation, %ld allowed: write the `///` "
                     "block above each new one (listed above) in its face file\n",
                     count, allowed);
        return 1;
    }
    if (count < allowed) {
        std::fprintf(stderr,
                     "error: only %ld entries are undocumented now: lower the allowance in %s from %ld to %ld\n", count,
                     allowancePath, allowed, count);
        return 1;
    }
    std::printf("%ld undocumented entries, as allowed\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    bool undocumented = argc == 3 && std::strcmp(argv[1], "--undocumented") == 0;
    if (!(argc == 2 && argv[1][0] != '-') && !check && !undocumented) {
        std::fprintf(stderr,
                     "usage: rudo_apiref OUTPUT.md | rudo_apiref --check FILE.md | "
                     "rudo_apiref --undocumented ALLOWANCE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    // No window is opened: SDL needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    char* hostArgv[] = {argv[0], nullptr};
    HostInitContext(1, hostArgv);
    // The tree the face files are read from: the one this tool was built from,
    // or another checkout of the same code (a work tree whose documentation is
    // being written) named by RUDO_APIREF_SOURCE_DIR.
    const char* sourceDir = std::getenv("RUDO_APIREF_SOURCE_DIR");
    if (!sourceDir || !*sourceDir) sourceDir = RUDO_APIREF_SOURCE_DIR;
    YUTApiDocs docs;
    if (docs.ReadTree(sourceDir) == 0) {
        std::fprintf(stderr, "error: no face files found under %s\n", sourceDir);
        KESPEndHostContext();
        return 1;
    }
    const std::string text = undocumented ? std::string() : YUTWriteApiReference(docs);
    const std::vector<std::string> missing = undocumented ? YUTUndocumentedRows(docs) : std::vector<std::string>();
    KESPEndHostContext();

    if (undocumented) return CheckUndocumented(missing, path);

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
