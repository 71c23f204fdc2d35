// The event pump, the host's user events and the window callbacks.
//
// Sections: host globals; the window thread and its queue of window work;
// the callbacks; the pump; the view size.
//
// Scripts run on the update thread in the two-thread loop, while the window
// belongs to the main thread. Callbacks therefore post a user event that
// the pump carries out on the window thread; SDL's event queue is
// thread-safe. Callbacks that act at once (raise window, text-input
// rectangle, clipboard) do so only on the window thread: asked from another
// thread they too go through the queue, since X11 calls are not safe there.
// The clipboard is then read from a copy the window thread keeps fresh.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "kesp-host/KESPHostJoysticks.h"
#include "kesp-host/KESPHostSignals.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-host/YUTHost.h"

namespace {

// ---------------------------------------------------------------------------
// Host globals

KESPSDLAdapter* gAdapter = nullptr;
float gPixelScaleX = 1.0f;
float gPixelScaleY = 1.0f;
bool gRelativeMouse = false;
int gStoredWidth = 0;
int gStoredHeight = 0;

SDL_threadID gWindowThread = 0;
bool gWindowThreadSet = false;

std::mutex gClipboardLock;
std::string gClipboardCopy;
bool gClipboardFresh = false;  // window thread only

// What a KESP_EVENT_WINDOW_THREAD event asks for.
enum WindowWork : Sint32 { WORK_RAISE_WINDOW = 1, WORK_TEXT_INPUT_RECT = 2, WORK_WRITE_CLIPBOARD = 3 };

bool OnWindowThread() { return !gWindowThreadSet || SDL_ThreadID() == gWindowThread; }

void PostHostEvent(Uint32 type) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    SDL_PushEvent(&event);  // a refused event is dropped
}

// Posts window work; data1 is freed with std::free when SDL refuses it.
void PostWindowWork(WindowWork work, void* data) {
    SDL_Event event;
    SDL_zero(event);
    event.type = KESP_EVENT_WINDOW_THREAD;
    event.user.code = work;
    event.user.data1 = data;
    if (SDL_PushEvent(&event) != 1) std::free(data);
}

void RefreshClipboardCopy() {
    char* text = SDL_GetClipboardText();
    std::lock_guard<std::mutex> lock(gClipboardLock);
    gClipboardCopy = text ? text : "";
    if (text) SDL_free(text);
    gClipboardFresh = true;
}

void SetTextInputRect(int left, int top, int right, int bottom) {
    SDL_Rect rect = {left, top, right - left, bottom - top};
    SDL_SetTextInputRect(&rect);
}

void WriteClipboard(const char* text) {
    SDL_SetClipboardText(text);
    std::lock_guard<std::mutex> lock(gClipboardLock);
    gClipboardCopy = text;
}

void DoWindowWork(const SDL_UserEvent& event) {
    switch (event.code) {
        case WORK_RAISE_WINDOW:
            if (gAdapter) gAdapter->RaiseWindow();
            break;
        case WORK_TEXT_INPUT_RECT:
            if (const int* r = static_cast<const int*>(event.data1)) SetTextInputRect(r[0], r[1], r[2], r[3]);
            break;
        case WORK_WRITE_CLIPBOARD:
            if (event.data1) WriteClipboard(static_cast<const char*>(event.data1));
            break;
        default: break;
    }
    std::free(event.data1);
}

void ReadDesktopSize() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) YUTSetDisplaySize(mode.w, mode.h);
}

}  // namespace

KESPSDLAdapter* KESPGetHostAdapter() { return gAdapter; }
void KESPSetHostAdapter(KESPSDLAdapter* adapter) { gAdapter = adapter; }
float KESPGetPixelScaleX() { return gPixelScaleX; }
float KESPGetPixelScaleY() { return gPixelScaleY; }
bool KESPGetRelativeMouseFlag() { return gRelativeMouse; }

// ---------------------------------------------------------------------------
// The window thread

// SDL hands out user event numbers once per process: the host's ten must be
// the first ones, and asking again (a second start-up in the same process)
// keeps them rather than taking ten more.
bool KESPRegisterHostEvents() {
    static const bool registered = SDL_RegisterEvents(kKESPHostUserEventCount) == KESP_EVENT_SHOW_CURSOR;
    return registered;
}

void KESPSetWindowThread() {
    gWindowThread = SDL_ThreadID();
    gWindowThreadSet = true;
}

// ---------------------------------------------------------------------------
// The callbacks

void KESPHostEnterFullscreen() { PostHostEvent(KESP_EVENT_ENTER_FULLSCREEN); }
void KESPHostExitFullscreen() { PostHostEvent(KESP_EVENT_EXIT_FULLSCREEN); }
void KESPHostShowCursor() { PostHostEvent(KESP_EVENT_SHOW_CURSOR); }
void KESPHostHideCursor() { PostHostEvent(KESP_EVENT_HIDE_CURSOR); }
void KESPHostStartTextInput() { PostHostEvent(KESP_EVENT_START_TEXT_INPUT); }
void KESPHostStopTextInput() { PostHostEvent(KESP_EVENT_STOP_TEXT_INPUT); }
void KESPHostRelativeMouse(bool on) {
    PostHostEvent(on ? KESP_EVENT_RELATIVE_MOUSE_ON : KESP_EVENT_RELATIVE_MOUSE_OFF);
}

void KESPHostOpenWindow(const char* title, int width, int height) {
    if (!gAdapter) return;
    // Scripts give drawable pixels; the window is sized in window units.
    int w = gPixelScaleX > 0.0f ? static_cast<int>(static_cast<float>(width) / gPixelScaleX) : width;
    int h = gPixelScaleY > 0.0f ? static_cast<int>(static_cast<float>(height) / gPixelScaleY) : height;
    if (!gAdapter->GetWindow()) {
        gAdapter->OpenWindow(title, w, h);
        UpdateViewSize();
        return;
    }
    gStoredWidth = w;
    gStoredHeight = h;
    PostHostEvent(KESP_EVENT_RESIZE_WINDOW);
}

void KESPHostRaiseWindow() {
    if (OnWindowThread()) {
        if (gAdapter) gAdapter->RaiseWindow();
        return;
    }
    PostWindowWork(WORK_RAISE_WINDOW, nullptr);
}

void KESPHostTextInputRect(int left, int top, int right, int bottom) {
    if (OnWindowThread()) {
        SetTextInputRect(left, top, right, bottom);
        return;
    }
    int* rect = static_cast<int*>(std::malloc(4 * sizeof(int)));
    if (!rect) return;
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
    PostWindowWork(WORK_TEXT_INPUT_RECT, rect);
}

void KESPHostReadClipboard(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    if (OnWindowThread()) RefreshClipboardCopy();
    std::lock_guard<std::mutex> lock(gClipboardLock);
    size_t n = std::min(gClipboardCopy.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, gClipboardCopy.data(), n);
    buffer[n] = 0;
}

void KESPHostWriteClipboard(const char* text) {
    if (!text) return;
    if (OnWindowThread()) {
        WriteClipboard(text);
        return;
    }
    {
        // A read right after the write sees the new text.
        std::lock_guard<std::mutex> lock(gClipboardLock);
        gClipboardCopy = text;
    }
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (!copy) return;
    std::memcpy(copy, text, size);
    PostWindowWork(WORK_WRITE_CLIPBOARD, copy);
}

void KESPInstallHostCallbacks() {
    YUTSetEnterFullscreenCallback(KESPHostEnterFullscreen);
    YUTSetExitFullscreenCallback(KESPHostExitFullscreen);
    YUTSetShowCursorCallback(KESPHostShowCursor);
    YUTSetHideCursorCallback(KESPHostHideCursor);
    YUTSetOpenWindowCallback(KESPHostOpenWindow);
    YUTSetRaiseWindowCallback(KESPHostRaiseWindow);
    YUTSetTextInputRectCallback(KESPHostTextInputRect);
    YUTSetClipboardReadCallback(KESPHostReadClipboard);
    YUTSetClipboardWriteCallback(KESPHostWriteClipboard);
    YUTSetStartTextInputCallback(KESPHostStartTextInput);
    YUTSetStopTextInputCallback(KESPHostStopTextInput);
    YUTSetRelativeMouseCallback(KESPHostRelativeMouse);
}

// ---------------------------------------------------------------------------
// The pump

namespace {

void OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateViewSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            jb_printf("FOCUS out\n");
            if (gRelativeMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
            // An empty edit record ends any open composition.
            char empty[32] = {};
            YUTEnqueueKeyboardEditEvent(0, 0, empty, 0, 0, 32);
            YUTSetFocus(false);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            jb_printf("FOCUS in\n");
            if (gRelativeMouse) SDL_SetRelativeMouseMode(SDL_TRUE);
            gClipboardFresh = false;
            YUTSetFocus(true);
            break;
        default: break;
    }
}

void OnHostEvent(const SDL_Event& event) {
    switch (event.type) {
        case KESP_EVENT_SHOW_CURSOR: SDL_ShowCursor(SDL_ENABLE); break;
        case KESP_EVENT_HIDE_CURSOR: SDL_ShowCursor(SDL_DISABLE); break;
        case KESP_EVENT_RELATIVE_MOUSE_ON:
            SDL_SetRelativeMouseMode(SDL_TRUE);
            gRelativeMouse = true;
            break;
        case KESP_EVENT_RELATIVE_MOUSE_OFF:
            SDL_SetRelativeMouseMode(SDL_FALSE);
            gRelativeMouse = false;
            break;
        case KESP_EVENT_START_TEXT_INPUT: SDL_StartTextInput(); break;
        case KESP_EVENT_STOP_TEXT_INPUT: SDL_StopTextInput(); break;
        case KESP_EVENT_ENTER_FULLSCREEN:
        case KESP_EVENT_EXIT_FULLSCREEN: {
            bool on = event.type == KESP_EVENT_ENTER_FULLSCREEN;
            if (gAdapter) gAdapter->SetFullscreen(on);
            ReadDesktopSize();
            UpdateViewSize();
            if (!on && gAdapter && gAdapter->GetWindow())
                SDL_SetWindowPosition(gAdapter->GetWindow(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            break;
        }
        case KESP_EVENT_RESIZE_WINDOW:
            if (gAdapter && gAdapter->GetWindow()) {
                SDL_SetWindowSize(gAdapter->GetWindow(), gStoredWidth, gStoredHeight);
                SDL_SetWindowPosition(gAdapter->GetWindow(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
            break;
        case KESP_EVENT_WINDOW_THREAD: DoWindowWork(event.user); break;
        default: break;
    }
}

int MouseSensor(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 3;
        case SDL_BUTTON_MIDDLE: return 4;
        case SDL_BUTTON_RIGHT: return 5;
        default: return -1;
    }
}

}  // namespace

void PumpHostEvents() {
    // A stop signal ends the game as a closed window does.
    KESPQuitOnStopSignal();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: YUTRequestQuit(); break;
            case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.repeat) break;
                YUTEnqueueKeyboardKeyEvent(0, 0, event.key.keysym.scancode, event.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTEDITING:
                YUTEnqueueKeyboardEditEvent(0, 0, event.edit.text, event.edit.start, event.edit.length, 32);
                break;
            case SDL_TEXTINPUT: YUTEnqueueKeyboardTextEvent(0, 0, event.text.text); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int sensor = MouseSensor(event.button.button);
                if (sensor >= 0)
                    YUTEnqueueButtonEvent(0, static_cast<uint8_t>(sensor), event.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
                YUTEnqueueWheelEvent(0, 6, static_cast<float>(event.wheel.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                int w = 0, h = 0;
                if (gAdapter) gAdapter->GetWindowSize(&w, &h);
                YUTEnqueueTouchEvent(0, 8, static_cast<int>(static_cast<Uint32>(event.tfinger.fingerId)),
                                     event.type != SDL_FINGERUP, event.tfinger.x * static_cast<float>(w),
                                     event.tfinger.y * static_cast<float>(h));
                break;
            }
            case SDL_CLIPBOARDUPDATE: gClipboardFresh = false; break;
            default:
                if (event.type >= KESP_EVENT_SHOW_CURSOR && event.type <= KESP_EVENT_WINDOW_THREAD) OnHostEvent(event);
                break;
        }
    }
    // The clipboard copy other threads read.
    if (!gClipboardFresh) RefreshClipboardCopy();

    KESPHostUpdateJoysticks();

    int dx = 0, dy = 0, x = 0, y = 0;
    SDL_GetRelativeMouseState(&dx, &dy);
    SDL_GetMouseState(&x, &y);
    if (dx != 0 || dy != 0) {
        YUTEnqueuePointerEvent(0, 1, static_cast<float>(dx) * gPixelScaleX, static_cast<float>(dy) * gPixelScaleY);
        YUTEnqueuePointerEvent(0, 2, static_cast<float>(x) * gPixelScaleX, static_cast<float>(y) * gPixelScaleY);
    }
    if (gAdapter) gAdapter->AfterEventPump();
}

// ---------------------------------------------------------------------------
// The view size

void UpdateViewSize() {
    int drawableW = 0, drawableH = 0, windowW = 0, windowH = 0;
    if (gAdapter) {
        gAdapter->GetDrawableSize(&drawableW, &drawableH);
        gAdapter->GetWindowSize(&windowW, &windowH);
        gAdapter->OnWindowResized();
    }
    // A window of no size (none yet, or minimised) keeps the last scale
    // rather than an infinite one.
    if (windowW > 0) gPixelScaleX = static_cast<float>(drawableW) / static_cast<float>(windowW);
    if (windowH > 0) gPixelScaleY = static_cast<float>(drawableH) / static_cast<float>(windowH);
    YUTResizeView(drawableW, drawableH);
}
