// What the video kit's tests share: a file's bytes, and a data source over
// bytes in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "video-kit/VideoKit.h"

namespace videokit_test {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// A data source over bytes in memory (the kit deletes it).
class BytesSource : public theoraplayer::DataSource {
public:
    explicit BytesSource(std::vector<uint8_t> bytes, std::string format = "Theora")
        : mBytes(std::move(bytes)), mFormat(std::move(format)) {}
    std::string getFormatName() override { return mFormat; }
    int64_t getSize() override { return int64_t(mBytes.size()); }
    int64_t getPosition() override { return mPos; }
    int read(void* buffer, int count) override {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(mBytes.size()) - mPos));
        if (n > 0) std::memcpy(buffer, mBytes.data() + mPos, size_t(n));
        mPos += n;
        return int(n);
    }
    void seek(int64_t position) override { mPos = std::max<int64_t>(0, std::min<int64_t>(position, getSize())); }
    std::string toString() override { return "memory (format: " + mFormat + ")"; }

private:
    std::vector<uint8_t> mBytes;
    std::string mFormat;
    int64_t mPos = 0;
};

}  // namespace videokit_test
