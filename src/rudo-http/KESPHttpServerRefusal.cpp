// The requests the endpoint refuses (KESPHttpServerRefusal.h).
#include "rudo-http/KESPHttpServerRefusal.h"

#include <civetweb.h>

#include <cstring>

bool KESPHttpPathHeldNul(const mg_request_info* info) {
    // The request line as the library keeps it: "METHOD\0path[\0query]\0HTTP/x.y"
    // with the path decoded in place, so shorter than it arrived: two bytes
    // less for each escape, the decoded text ending in a NUL, and what was
    // not overwritten of the path as sent after it, up to the separator.
    const char* path = info->request_uri;
    const char* version = info->http_version;
    if (!path || !version || version - path < 6 || std::memcmp(version - 5, "HTTP/", 5) != 0) return false;
    const char* end = info->query_string ? info->query_string - 1 : version - 6;
    if (end < path) return false;
    // Spaces before the version: the separators the library has overwritten.
    while (end > path && (end[-1] == '\0' || end[-1] == ' ')) --end;
    const char* decodedEnd = path + std::strlen(path);
    // Text after the decoded end holds no NUL unless the path decoded to one
    // (the terminator of a path that holds one lies further on).
    return decodedEnd < end && std::memchr(decodedEnd + 1, '\0', static_cast<size_t>(end - decodedEnd - 1)) != nullptr;
}

KESPHttpRefusal KESPHttpRefuse(const mg_request_info* info) {
    if (!info || !info->request_uri) return {};
    if (info->request_uri[0] != '/')
        return {400, "The request line names no path on this server (absolute or asterisk form)."};
    if (KESPHttpPathHeldNul(info)) return {400, "The request's path holds an encoded NUL."};
    if (info->content_length > kHttpMaxBodyLength) return {413, "The request's body is longer than this server takes."};
    return {};
}
