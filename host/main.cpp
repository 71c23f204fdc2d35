// Program entry of the desktop host.
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("rudo host: engine core built; the script host is not wired in yet.\n");
    return 0;
}
