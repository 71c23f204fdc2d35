// The end of the program, after its main loop: the compile server, the
// window with its GPU objects and SDL go, and no thread the engine started
// is left running when the process exits (the leak checker of the
// sanitizer builds stops every thread to scan their stacks, and one that is
// still being torn down then breaks it).
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "d3d10/D3DCompileServer.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

// A task that ends after its thread was joined may still be listed for a
// moment; the look is repeated while any is left, for this long at most.
constexpr int kThreadsGoneWaitMs = 2000;

std::string ThreadName(const std::string& tid) {
    std::string name = "?";
    if (FILE* f = std::fopen(("/proc/self/task/" + tid + "/comm").c_str(), "r")) {
        char line[64] = "";
        if (std::fgets(line, sizeof line, f)) {
            name = line;
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        }
        std::fclose(f);
    }
    return name;
}

int NoteLibrary(dl_phdr_info* info, size_t, void* names) {
    if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    return 0;
}

// Every library loaded so far stays mapped until the process ends, also
// one its user unloads on the way out (the graphics driver, when the
// window system's connection closes): the sanitizers' suppressions and
// reports at the exit name the code by the library it is in.
void KeepLibrariesLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(NoteLibrary, &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// The ids of the process's threads other than the calling one.
std::vector<std::string> OtherThreadIds() {
    std::vector<std::string> ids;
    const std::string self = std::to_string(static_cast<long>(gettid()));
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return ids;
    while (dirent* entry = readdir(tasks)) {
        const std::string tid = entry->d_name;
        if (!tid.empty() && tid[0] != '.' && tid != self) ids.push_back(tid);
    }
    closedir(tasks);
    return ids;
}

// Threads that ran before the host started anything (a sanitizer
// runtime's own): not the engine's.
std::vector<std::string> gThreadsAtStart;

}  // namespace

void KESPNoteThreadsAtStart() {
    // A sanitizer runtime starts its helper thread with the first thread a
    // program makes: one made and joined here has it running before the look.
    std::thread([] {}).join();
    gThreadsAtStart = OtherThreadIds();
}

std::vector<std::string> KESPOtherThreadNames() {
    std::vector<std::string> names;
    for (const std::string& tid : OtherThreadIds())
        if (std::find(gThreadsAtStart.begin(), gThreadsAtStart.end(), tid) == gThreadsAtStart.end())
            names.push_back(ThreadName(tid));
    return names;
}

void KESPHostShutdown() {
    // Workers that scripts or native code kept beyond the context.
    RUDOTaskQueue::StopAllWorkers();
    D3DCompileServerStop();
    KeepLibrariesLoaded();
    if (KESPSDLAdapter* adapter = KESPGetHostAdapter()) adapter->ReleaseWindow();
    // The subsystems' own threads (audio, timers, the driver's) end here.
    SDL_Quit();

    std::vector<std::string> left = KESPOtherThreadNames();
    for (int waited = 0; !left.empty() && waited < kThreadsGoneWaitMs; ++waited) {
        usleep(1000);
        left = KESPOtherThreadNames();
    }
    if (left.empty()) return;
    std::string list;
    for (const std::string& name : left) list += (list.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "shutdown: %zu thread(s) still running at the end of the program: %s\n", left.size(),
                 list.c_str());
}
