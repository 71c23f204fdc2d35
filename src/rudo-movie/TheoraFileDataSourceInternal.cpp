/*
 * Lets the video kit read a movie through a file stream, on which the source holds a reference
 * from construction to destruction.
 */
#include "rudo-movie/TheoraFileDataSourceInternal.h"

#include "rudo-data/RUDOStreams.h"

TheoraFileDataSourceInternal::TheoraFileDataSourceInternal(RUDOFileStream* stream, const std::string& formatName,
                                                           const std::string& path)
    : mStream(stream), mPath(path), mFormatName(formatName) {
    if (mStream) mStream->Retain();
}

TheoraFileDataSourceInternal::~TheoraFileDataSourceInternal() {
    if (mStream) mStream->Release();
}

int64_t TheoraFileDataSourceInternal::getSize() { return int64_t(static_cast<JBStream*>(mStream)->GetLength()); }

int64_t TheoraFileDataSourceInternal::getPosition() { return int64_t(static_cast<JBStream*>(mStream)->GetCursor()); }

// A failed read shows to the kit as a short one.
int TheoraFileDataSourceInternal::read(void* buffer, int count) {
    // A negative count would turn into a huge unsigned length in the cast below.
    if (count <= 0) return 0;
    const JBStreamResult r = static_cast<JBStream*>(mStream)->ReadBytes(buffer, uint64_t(count));
    return int(r.size);
}

void TheoraFileDataSourceInternal::seek(int64_t position) {
    // Negative positions go to the start of the file; without the clamp, -1 would become
    // 18446744073709551615 in the cast.
    static_cast<JBStream*>(mStream)->SetCursor(uint64_t(position < 0 ? 0 : position));
}
