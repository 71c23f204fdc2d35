/*
 * Writes pointer events into the io state the library reads once a frame, holding back those that
 * one read could not tell apart. Move and Button hand events to Add, which applies each at once or
 * queues it. The change flags decide what fits before the next read. BeforeFrame empties the queue
 * as far as they allow, and AfterFrameRead clears them, so it has to follow NewFrame.
 */
#include "rudo-debugui/RUDOImGuiMouseInput.h"

#include <imgui.h>

void RUDOImGuiMouseInput::Move(ImGuiIO& io, float x, float y) { Add(io, Event{-1, false, x, y}); }

void RUDOImGuiMouseInput::Button(ImGuiIO& io, uint32_t button, bool down) {
    if (button < kButtons) Add(io, Event{static_cast<int32_t>(button), down, 0, 0});
}

void RUDOImGuiMouseInput::Add(ImGuiIO& io, const Event& event) {
    // While anything waits, a new event is queued without being tried, so it cannot overtake an
    // older one.
    if (mWaiting.empty() && Apply(io, event)) return;
    if (mWaiting.size() >= kMostWaiting) {
        Force(io, mWaiting.front());
        mWaiting.pop_front();
    }
    mWaiting.push_back(event);
}

// Press, move and release of one button between two frames: the press is applied, the move and the
// release wait, and the next BeforeFrame applies both in that order.
bool RUDOImGuiMouseInput::Apply(ImGuiIO& io, const Event& event) {
    if (event.button < 0) {
        if (mAnyChanged) return false;
        io.MousePos = ImVec2(event.x, event.y);
        return true;
    }
    const uint32_t b = static_cast<uint32_t>(event.button);
    if (io.MouseDown[b] == event.down) return true;  // no change to see
    if (mChanged[b]) return false;
    io.MouseDown[b] = event.down;
    mChanged[b] = mAnyChanged = true;
    return true;
}

void RUDOImGuiMouseInput::Force(ImGuiIO& io, const Event& event) {
    if (event.button < 0) io.MousePos = ImVec2(event.x, event.y);
    else io.MouseDown[event.button] = event.down;
}

void RUDOImGuiMouseInput::BeforeFrame(ImGuiIO& io) {
    while (!mWaiting.empty() && Apply(io, mWaiting.front())) mWaiting.pop_front();
}

void RUDOImGuiMouseInput::AfterFrameRead() {
    for (bool& changed : mChanged) changed = false;
    mAnyChanged = false;
}
