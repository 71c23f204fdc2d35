// Program entry of the desktop host: the packaged start-up from
// "content/game" below the working directory.
#include "kesp-host/KESPHostMain.h"

int main(int argc, char** argv) { return HostMain(argc, argv, true); }

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the desktop libraries under SDL and OpenGL keep
// process-lifetime allocations that the leak checker would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2\n";
}
#endif
