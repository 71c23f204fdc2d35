// Which files the endpoint's library may serve from the script's folder
// (its "document_root"): only those whose real path lies inside the folder.
// The library follows symbolic links wherever they point; a link in the
// folder to a file outside it would serve that file.
#pragma once

#include <string>

// True when the request's path (the library's decoded, cleaned local path)
// names nothing, or a file or folder whose real path lies inside the real
// path of `root` -- for a folder, also each of its index files
// (`indexFiles`, the library's comma-separated list) that exists.
bool KESPHttpPathInsideRoot(const std::string& root, const char* localPath, const char* indexFiles);
