// The requests the endpoint refuses before anyone answers them, because it
// cannot serve them as they read:
// - a path with an encoded NUL ("%00"): the decoded path ends at the NUL, so
//   "/index.txt%00.png" would name, and serve, "/index.txt" -- another file
//   than the request says;
// - a request line in absolute form ("GET http://host/path") or asterisk
//   form ("GET *"): the endpoint is no proxy, and its paths start with "/";
// - a body longer than kMaxBodyLength: nothing takes a longer one at once,
//   and reading it through would hold a worker for as long as the client
//   likes to send.
#pragma once

#include <cstdint>

struct mg_request_info;

struct KESPHttpRefusal {
    int status = 0;  // 0: served
    const char* reason = "";
};

// A body's greatest length the endpoint takes.
constexpr long long kHttpMaxBodyLength = 1 << 20;

// What the request is refused with, from what the library has read of it.
KESPHttpRefusal KESPHttpRefuse(const mg_request_info* info);

// True when the library's decoded path ended early at a decoded NUL. The
// library decodes the path in place inside the request line it has read,
// so the text it leaves after the path's end is what decoding left over of
// the path as sent; a NUL among it is one the path carried.
bool KESPHttpPathHeldNul(const mg_request_info* info);
