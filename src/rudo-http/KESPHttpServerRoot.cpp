// The document root check (KESPHttpServerRoot.h).
#include "rudo-http/KESPHttpServerRoot.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <vector>

namespace {

// The path's segments with "." and ".." taken out as the library does
// (".." never above the root), joined with "/".
std::string HttpCleanPath(const char* path) {
    std::vector<std::string> segments;
    std::string segment;
    for (const char* p = path;; ++p) {
        if (*p && *p != '/') {
            segment += *p;
            continue;
        }
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        segment.clear();
        if (!*p) break;
    }
    std::string joined;
    for (const std::string& s : segments) joined += "/" + s;
    return joined;
}

// The real path, or empty when the path names nothing.
std::string HttpRealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool HttpInside(const std::string& real, const std::string& root) {
    if (real.empty()) return true;  // nothing there: the library answers 404
    if (root == "/") return true;
    return real == root || (real.compare(0, root.size(), root) == 0 && real[root.size()] == '/');
}

}  // namespace

bool KESPHttpPathInsideRoot(const std::string& root, const char* localPath, const char* indexFiles) {
    const std::string realRoot = HttpRealPath(root);
    if (realRoot.empty()) return true;  // no folder: nothing to serve
    const std::string path = root + HttpCleanPath(localPath ? localPath : "");
    const std::string real = HttpRealPath(path);
    if (!HttpInside(real, realRoot)) return false;
    struct stat info;
    if (real.empty() || stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return true;
    // A folder: the index file the library would serve in its place.
    const std::string list = indexFiles ? indexFiles : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        if (!name.empty() && !HttpInside(HttpRealPath(path + "/" + name), realRoot)) return false;
        start = end + 1;
    }
    return true;
}
