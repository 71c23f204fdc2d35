// TheoraFileDataSourceInternal: the video kit reads a movie through it, and
// it reads through an engine file stream opened on the virtual file system.
// It keeps the stream (retained) from construction to destruction; the kit
// clip owns the source and deletes it with itself.
#pragma once

#include <string>

#include "jb-stream/JBStream.h"
#include "video-kit/VideoKit.h"

class RUDOFileStream;

class TheoraFileDataSourceInternal : public theoraplayer::DataSource {
public:
    TheoraFileDataSourceInternal(RUDOFileStream* stream, const std::string& formatName, const std::string& path);
    ~TheoraFileDataSourceInternal() override;

    std::string getFormatName() override { return mFormatName; }
    int64_t getSize() override;
    int64_t getPosition() override;
    int read(void* buffer, int count) override;
    void seek(int64_t position) override;
    std::string toString() override { return mPath + " (format: " + mFormatName + ")"; }

    RUDOFileStream* mStream;
    std::string mPath;
    std::string mFormatName;
};
