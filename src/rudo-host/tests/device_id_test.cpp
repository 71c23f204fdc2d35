// Device identity and random identifiers, checked against Python's uuid.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "rudo-host/JBDeviceId.h"
#include "testing/JBTestSupport.h"

// Draws 64 identifiers and checks each one's layout position by position, then checks that no two
// were equal.
TEST(DeviceId, GuidHasTheVersion4FormAndIsFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string g = GenerateGUID();
        // A fatal check, because the fixed indexes 14 and 19 below need the full 36 characters.
        ASSERT_EQ(g.size(), 36u) << g;
        EXPECT_EQ(g[14], '4') << g;
        // The variant sets the top two bits of this digit to 10, leaving two random bits: binary
        // 1000 to 1011, so 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
        for (size_t k = 0; k < g.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) EXPECT_EQ(g[k], '-') << g;
            else EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[k])) && !std::isupper(g[k])) << g;
        }
        seen.insert(g);
    }
    // The set drops duplicates, so a single repeat would leave 63.
    EXPECT_EQ(seen.size(), 64u);
}

// Python's parser also takes upper case and missing hyphens, so comparing str(u) with the input is
// what pins the exact spelling.
TEST(DeviceId, GuidParsesAsRandomRfc4122UuidInPython) {
    JBTEST_REQUIRE_PYTHON("uuid");
    std::string g = GenerateGUID();
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode("import sys, uuid\n"
                                    "u = uuid.UUID(sys.argv[1])\n"
                                    "print(u.version, u.variant == uuid.RFC_4122, str(u) == sys.argv[1])\n",
                                    {g}, &out),
              0);
    EXPECT_EQ(out, "4 True True\n") << g;
}

// The bit setting of the formatter matches Python's version-4 construction
// for bytes that start with every bit set and with none.
TEST(DeviceId, GuidFormattingMatchesPythonForFixedBytes) {
    JBTEST_REQUIRE_PYTHON("uuid");
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xff), uint8_t(0x5a)}) {
        uint8_t bytes[16];
        // i * 17 runs 0x00, 0x11 up to 0xff, so every byte differs. Bytes 6 and 8, which carry
        // version and variant, start as 0x66 and 0x88 for fill 0x00, but 0x99 and 0x77 for 0xff.
        for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(fill ^ (i * 17));
        char hex[33];
        // Each call writes two digits and a terminator that the next call overwrites; the last
        // lands in hex[32].
        for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
        std::string mine = jb_device_detail::FormatGUID(bytes);
        std::string out;
        ASSERT_EQ(jbtest::RunPythonCode("import sys, uuid\n"
                                        "print(uuid.UUID(bytes=bytes.fromhex(sys.argv[1]), version=4), end='')\n",
                                        {hex}, &out),
                  0);
        EXPECT_EQ(mine, out);
    }
}

TEST(DeviceId, MacAddressIsTwelveUpperHexDigitsAndStable) {
    std::string a = GetMACAddress();
    ASSERT_EQ(a.size(), 12u);
    for (char c : a) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << a;
    EXPECT_EQ(GetMACAddress(), a);
    // The 0x00 byte shows that leading zeros are kept, and 0x1a that letters come out in upper
    // case.
    const uint8_t node[6] = {0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff};
    EXPECT_EQ(jb_device_detail::FormatNodeBytes(node), "001A2BC3D4FF");
}

// The address is that of the first non-loopback interface by name, as the
// kernel lists them under /sys/class/net.
TEST(DeviceId, MacAddressIsTheFirstInterfaceAddress) {
    JBTEST_REQUIRE_PYTHON("os");
    std::string out;
    // Flag 0x8 marks loopback. Interfaces that can't be read, or whose address is all zeros or not
    // six bytes long, are passed over.
    ASSERT_EQ(jbtest::RunPythonCode(
                  "import os\n"
                  "base = '/sys/class/net'\n"
                  "names = sorted(os.listdir(base)) if os.path.isdir(base) else []\n"
                  "for n in names:\n"
                  "    try:\n"
                  "        flags = int(open(os.path.join(base, n, 'flags')).read(), 16)\n"
                  "        addr = open(os.path.join(base, n, 'address')).read().strip()\n"
                  "    except OSError:\n"
                  "        continue\n"
                  "    if flags & 0x8 or not addr or len(addr.split(':')) != 6 or addr == '00:00:00:00:00:00':\n"
                  "        continue\n"
                  "    print(addr.replace(':', '').upper(), end='')\n"
                  "    break\n",
                  {}, &out),
              0);
    if (out.empty()) GTEST_SKIP() << "no network interface with a hardware address";
    EXPECT_EQ(GetMACAddress(), out);
}
