// Text bundles against Python's gettext.GNUTranslations on catalogues made
// by GNU msgfmt (little- and big-endian, without a hash table, and one of
// 700 strings with hash collisions; bundle_oracle.py), and hostile
// catalogues made from them: every truncation, tiny hash tables, offsets
// past the end, a hash table probed full and byte flips. These must never
// read outside the loaded bytes (the sanitizer build checks) nor crash.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TextTestSupport.h"
#include "testing/JBTestSupport.h"

namespace {

std::string BundleUnhex(const std::string& h) {
    std::string s;
    if (h == "-") return s;
    for (size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

struct BundleProbe {
    std::string file, key, want;
    bool found;
};

class TextBundleTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        std::string out;
        const int status = jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-text/tests/bundle_oracle.py",
                                             {dir.path()}, &out);
        ASSERT_EQ(status, 0) << out;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string file, key, want;
            int found = 0;
            in >> file >> key >> want >> found;
            probes.push_back({file, BundleUnhex(key), BundleUnhex(want), found != 0});
        }
        ASSERT_GT(probes.size(), 100u);
    }
    std::vector<uint8_t> Bytes(const std::string& file) {
        std::ifstream in(dir.file(file), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Every probe's key looked up in the bundle, nothing checked: the
    // sanitizers watch the reads.
    void LookUpAll(const RUDOTextBundle& b) {
        for (const BundleProbe& p : probes) {
            const char* got = b.Lookup(p.key.c_str());
            ASSERT_NE(got, nullptr);
            volatile size_t n = std::strlen(got);
            (void)n;
        }
    }
    static void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        if (at + 4 <= bytes.size()) std::memcpy(&bytes[at], &v, 4);
    }
    static uint32_t Get(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }

    std::vector<BundleProbe> probes;
};

TEST_F(TextBundleTest, LookupsEqualPythonsGettextForEveryCatalogue) {
    std::map<std::string, JBStrongPtr<RUDOTextBundle>> bundles;
    for (const BundleProbe& p : probes) {
        SCOPED_TRACE(p.file + " '" + p.key + "'");
        JBStrongPtr<RUDOTextBundle>& b = bundles[p.file];
        if (!b) {
            b = new RUDOTextBundle();
            ASSERT_TRUE(b->LoadFromFile(dir.file(p.file).c_str()));
        }
        const char* got = b->Lookup(p.key.c_str());
        EXPECT_EQ(std::string(got), p.want);
        EXPECT_EQ(got != p.key.c_str(), p.found);
    }
    EXPECT_EQ(bundles.size(), 5u);
}

TEST_F(TextBundleTest, ScriptFaceLoadsBuffersAndPathsAndAnswersTwoResults) {
    const std::string path = dir.file("big.mo");
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "path");
    ASSERT_EQ(Run(R"(
        b = RUDOTextBundle.new()
        assert(b:load(path) == true)
        local s, found = b:lookup("Hello")
        assert(s == "Hallo" and found == true, tostring(s))
        s, found = b:lookup("nope")
        assert(s == "nope" and found == false)
        assert(select('#', b:lookup(12)) == 0 or b:lookup(12) == nil)
        local buf = RUDODataBuffer.new()
        buf:load(path)
        local b2 = RUDOTextBundle.new()
        assert(b2:load(buf) == true)
        assert(b2:lookup("world") == "Welt")
        assert(b2:load({}) == false)
        assert(b2:lookup("world") == "Welt")
        -- a failed load empties the bundle
        assert(b:load("/no/such/file.mo") == false)
        s, found = b:lookup("Hello")
        assert(s == "Hello" and found == false)
    )"), 0);
}

TEST_F(TextBundleTest, WrongMagicOrShortBytesRefuseAndEmpty) {
    std::vector<uint8_t> good = Bytes("little.mo");
    RUDOTextBundle b;
    ASSERT_TRUE(b.LoadFromBytes(good.data(), good.size()));
    std::vector<uint8_t> bad = good;
    bad[0] ^= 1;
    EXPECT_FALSE(b.LoadFromBytes(bad.data(), bad.size()));
    EXPECT_STREQ(b.Lookup("Hello"), "Hello");
    EXPECT_FALSE(b.LoadFromBytes(good.data(), 27));
    EXPECT_FALSE(b.LoadFromBytes(nullptr, 0));
    EXPECT_FALSE(b.LoadFromBuffer(nullptr));
    EXPECT_FALSE(b.IsLoaded());
}

TEST_F(TextBundleTest, EveryTruncationIsSafe) {
    for (const char* file : {"little.mo", "big.mo", "nohash.mo"}) {
        const std::vector<uint8_t> bytes = Bytes(file);
        for (size_t n = 0; n <= bytes.size(); ++n) {
            // A copy of exactly n bytes, so a read past them is caught.
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            RUDOTextBundle b;
            b.LoadFromBytes(cut.data(), cut.size());
            LookUpAll(b);
        }
    }
}

TEST_F(TextBundleTest, HostileHeadersAndTables) {
    const std::vector<uint8_t> good = Bytes("little.mo");
    const uint32_t count = Get(good, 8), originals = Get(good, 12), translations = Get(good, 16);
    const uint32_t hashSize = Get(good, 20), hashOffset = Get(good, 24);
    ASSERT_GE(hashSize, 3u);
    struct Edit {
        const char* what;
        size_t at;
        uint32_t value;
        bool loads;
    } edits[] = {
        {"hash size 1", 20, 1, true},
        {"hash size 2", 20, 2, true},
        {"hash offset past the end", 24, 0xFFFFFFF0u, false},
        {"hash table reaching past the end", 20, 0x40000000u, false},
        {"originals past the end", 12, 0xFFFFFFF0u, false},
        {"translations past the end", 16, 0x7FFFFFFFu, false},
        {"count past the end", 8, 0x20000000u, false},
        {"string offset past the end", originals + 4, 0xFFFFFF00u, true},
        {"translation offset past the end", translations + 12, 0x00FFFFFFu, true},
        {"slot naming a string past the count", hashOffset, 0x7FFFFFFFu, true},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        std::vector<uint8_t> bytes = good;
        Put(bytes, e.at, e.value);
        RUDOTextBundle b;
        EXPECT_EQ(b.LoadFromBytes(bytes.data(), bytes.size()), e.loads);
        LookUpAll(b);
    }
    // Hash sizes 1 and 2 with the slots of a real table: still found by
    // probing every slot.
    for (uint32_t size : {1u, 2u}) {
        std::vector<uint8_t> bytes = good;
        Put(bytes, 20, size);
        for (uint32_t i = 0; i < size; ++i) Put(bytes, hashOffset + 4 * i, 0);
        Put(bytes, hashOffset, 1);  // the first string (the header entry "")
        RUDOTextBundle b;
        ASSERT_TRUE(b.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(b.FindString(""), 0);
        EXPECT_EQ(b.FindString("Hello"), -1);
    }
    // A table probed full: every slot names string 1, so a missing string
    // ends when the probe comes back to its first slot.
    std::vector<uint8_t> full = good;
    for (uint32_t i = 0; i < hashSize; ++i) Put(full, hashOffset + 4 * i, 1);
    RUDOTextBundle b;
    ASSERT_TRUE(b.LoadFromBytes(full.data(), full.size()));
    EXPECT_EQ(b.FindString("missing"), -1);
    EXPECT_EQ(b.FindString(""), 0);
    (void)count;
}

TEST_F(TextBundleTest, ByteFlipsAreSafe) {
    const std::vector<uint8_t> good = Bytes("big.mo");
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] ^= static_cast<uint8_t>(seed >> 24 | 1);
        }
        RUDOTextBundle b;
        b.LoadFromBytes(bytes.data(), bytes.size());
        LookUpAll(b);
    }
}

TEST_F(TextBundleTest, HashMatchesTheFormatsFunction) {
    // hashpjw of the MO format, worked by hand: "a" = 0x61; "ab" = 0x61 * 16 + 0x62.
    EXPECT_EQ(RUDOTextBundle::Hash(""), 0u);
    EXPECT_EQ(RUDOTextBundle::Hash("a"), 0x61u);
    EXPECT_EQ(RUDOTextBundle::Hash("ab"), 0x672u);
}

}  // namespace
