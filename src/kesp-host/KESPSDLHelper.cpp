/*
 * Answers questions about displays, the window and the swap interval by asking SDL afresh on each
 * call, and shows message boxes. Apart from the display count and the dialogs, the public
 * functions here first check HasWindow and return false with their outputs untouched, so callers
 * may read those only after true. The window itself belongs to the adapter and is fetched from it
 * for each use.
 */
#include "kesp-host/KESPSDLHelper.h"

#include <SDL2/SDL.h>

#include "kesp-host/KESPSDLAdapter.h"

// Tested on each call because the adapter can be set before its window exists and outlives it
// after ReleaseWindow.
bool KESPSDLHelper::HasWindow() const { return mAdapter && mAdapter->GetWindow(); }

int KESPSDLHelper::GetNumVideoDisplays() const { return SDL_GetNumVideoDisplays(); }

bool KESPSDLHelper::GetDisplayName(int display, std::string& name) const {
    if (!HasWindow()) return false;
    const char* text = SDL_GetDisplayName(display);
    name = text ? text : "";
    return true;
}

bool KESPSDLHelper::GetDisplayBounds(int display, int& x, int& y, int& width, int& height) const {
    if (!HasWindow()) return false;
    SDL_Rect r = {0, 0, 0, 0};
    SDL_GetDisplayBounds(display, &r);
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

bool KESPSDLHelper::GetDisplayDPI(int display, float& diagonal, float& horizontal, float& vertical) const {
    if (!HasWindow()) return false;
    diagonal = horizontal = vertical = 0.0f;
    SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical);
    return true;
}

bool KESPSDLHelper::GetWindowDisplayIndex(int& display) const {
    if (!HasWindow()) return false;
    display = SDL_GetWindowDisplayIndex(mAdapter->GetWindow());
    return true;
}

bool KESPSDLHelper::GetWindowPosition(int& x, int& y) const {
    if (!HasWindow()) return false;
    SDL_GetWindowPosition(mAdapter->GetWindow(), &x, &y);
    return true;
}

bool KESPSDLHelper::SetWindowPosition(int x, int y) const {
    if (!HasWindow()) return false;
    SDL_SetWindowPosition(mAdapter->GetWindow(), x, y);
    return true;
}

bool KESPSDLHelper::GetSwapInterval(int& interval) const {
    if (!HasWindow()) return false;
    // The interval belongs to the OpenGL context current on the calling thread, not to the window.
    interval = SDL_GL_GetSwapInterval();
    return true;
}

bool KESPSDLHelper::SetSwapInterval(int interval) const {
    if (!HasWindow()) return false;
    SDL_GL_SetSwapInterval(interval);
    return true;
}

void KESPSDLHelper::ShowDialog(DialogKind kind, const char* title, const char* message) {
    if (!Get()) return;
    // Kinds other than error and warning get the information icon.
    Uint32 flags = kind == DIALOG_ERROR     ? SDL_MESSAGEBOX_ERROR
                   : kind == DIALOG_WARNING ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
    // The null parent leaves the box unattached to the game window, so it can be shown before
    // there is one.
    SDL_ShowSimpleMessageBox(flags, title ? title : "", message ? message : "", nullptr);
}
