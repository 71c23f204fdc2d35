// Internal: moving a stream to a 64-bit position the way JBStream::Seek with
// whence 0 does (no SetCursor call when already there), without the 32-bit
// offset of Seek, so that positions past 2 GiB are not wrapped around.
#pragma once

#include "jb-stream/JBStream.h"

namespace jbstream {

// 0 when the stream stands at `position` afterwards; -1 without the seek
// capability, else the code of SetCursor.
inline int MoveTo(JBStream& s, uint64_t position) {
    if (!(s.GetCaps() & JB_STREAM_CAN_SEEK)) return -1;
    if (s.GetCursor() == position) return 0;
    return int(s.SetCursor(position));
}

}  // namespace jbstream
