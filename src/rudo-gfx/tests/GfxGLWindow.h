// A hidden window with an OpenGL 3.3 core context on it, for the tests that
// draw or ask the driver on a real context (under Xvfb when there is no
// display; the caller makes sure of the display first).
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace gfxtest {

// Initialises SDL's video, opens the window and makes its context current.
// False with *why set when a step fails; what was made stays in *window and
// *context for the caller's tear-down.
inline bool OpenGL33Window(const char* title, int width, int height, SDL_Window** window, SDL_GLContext* context,
                           std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    *window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!*window) {
        *why = SDL_GetError();
        return false;
    }
    *context = SDL_GL_CreateContext(*window);
    if (!*context) {
        *why = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace gfxtest
