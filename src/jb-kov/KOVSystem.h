// The engine services the packed archive code stands on: the allocator,
// the stdio layer (entry streams open their own handle through it) and
// jb_printf for error reports.
#pragma once

#include "jb-core/jb_alloc.h"
#include "jb-vfs/JBVfsStdio.h"
