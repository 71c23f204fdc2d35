/*
 * Makes two identifiers as text: a hardware address of 12 upper-case hex digits and a random GUID.
 * The address comes from a network interface if one qualifies, and otherwise from a hash of the
 * machine id or host name. The GUID takes 16 bytes from the kernel and throws if they cannot be
 * had. Formatting works on plain byte arrays, apart from the system calls.
 */
#include "rudo-host/JBDeviceId.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace jb_device_detail {

std::string FormatNodeBytes(const uint8_t b[6]) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

// Marks the bytes as a version 4 UUID and changes the caller's array in doing so: 0xFF in byte 6
// becomes 0x4F, and in byte 8 0xBF. Dashes after bytes 3, 5, 7 and 9 give 8-4-4-4-12 digits, 36
// characters in all.
std::string FormatGUID(uint8_t b[16]) {
    b[6] = static_cast<uint8_t>((b[6] & 0x4f) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0xbf) | 0x80);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        out.push_back(kHex[b[i] >> 4]);
        out.push_back(kHex[b[i] & 15]);
        if (i == 3 || i == 5 || i == 7 || i == 9) out.push_back('-');
    }
    return out;
}

}  // namespace jb_device_detail

namespace {

// The hardware address of the first non-loopback interface with a non-zero
// six-byte address, interfaces ordered by name.
bool FindInterfaceAddress(uint8_t out[6]) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> found;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET) continue;
        if (it->ifa_flags & IFF_LOOPBACK) continue;
        const sockaddr_ll* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        if (ll->sll_halen != 6) continue;
        bool allZero = std::all_of(ll->sll_addr, ll->sll_addr + 6, [](uint8_t v) { return v == 0; });
        if (allZero) continue;
        found.emplace_back(it->ifa_name ? it->ifa_name : "", std::vector<uint8_t>(ll->sll_addr, ll->sll_addr + 6));
    }
    // The names and addresses were copied into found, so the list can go before they are used.
    freeifaddrs(list);
    if (found.empty()) return false;
    // Sorting by name makes the choice independent of the order in which getifaddrs lists the
    // interfaces.
    std::sort(found.begin(), found.end());
    std::memcpy(out, found.front().second.data(), 6);
    return true;
}

// A stable stand-in: FNV-1a of the machine id (or the host name), with the
// locally-administered bit set and the multicast bit clear.
void FallbackAddress(uint8_t out[6]) {
    std::string seed;
    std::ifstream in("/etc/machine-id");
    if (in) std::getline(in, seed);
    if (seed.empty()) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) seed = host;
    }
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : seed) {
        h ^= c;
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(h >> (8 * i));
    out[0] = static_cast<uint8_t>((out[0] | 0x02) & 0xfe);
}

}  // namespace

std::string GetMACAddress() {
    uint8_t bytes[6];
    // bytes is written only when an interface is found, so the fallback has to fill it otherwise.
    if (!FindInterfaceAddress(bytes)) FallbackAddress(bytes);
    return jb_device_detail::FormatNodeBytes(bytes);
}

std::string GenerateGUID() {
    uint8_t bytes[16];
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until all 16 are there.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("system failed to generate random data.");
        }
        got += static_cast<size_t>(n);
    }
    return jb_device_detail::FormatGUID(bytes);
}
