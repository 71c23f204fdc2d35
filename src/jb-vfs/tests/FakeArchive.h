// An in-memory archive provider for tests that need mounts without archive
// files: archives are declared by path with their entry names, and each
// entry's content is its own name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "jb-vfs/JBVfsArchive.h"

namespace vfstest {

// Declares (or replaces) the fake archive at an absolute path.
void DeclareFakeArchive(const std::string& path, const std::vector<std::string>& names);
// Registers the "fake" provider once.
void RegisterFakeProvider();

}  // namespace vfstest
