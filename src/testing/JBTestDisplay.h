// An X display for tests that need a real window or OpenGL context.
//
// With DISPLAY set the tests use that display. Without one (CI, a plain
// shell) the first call starts a private Xvfb server on a display number
// the server picks itself, points DISPLAY at it, and stops that server when
// the test program ends. Rendering then runs on Mesa's software rasteriser.
#pragma once

#include <string>

namespace jbtest {

// True when a display is usable; otherwise *why says what is missing.
bool EnsureDisplay(std::string* why = nullptr);

}  // namespace jbtest
