// Mouse input of one interface context between its frames. The library
// reads the pointer and the buttons as a state once a frame (in NewFrame),
// so a press and its release that both arrive between two frames (a click
// the window system sends as one pair) would cancel out, and a press
// followed by a move would be seen where the pointer went, not where it was
// pressed. Events are applied at once while nothing of this kind stands in
// the way; otherwise they wait, in order, for the frames after:
//
//   - a button changes at most once between two frames' reads: its second
//     change waits, so every press is seen by one frame and its release by
//     a later one;
//   - once a button changed, moves wait for the next frame, so a frame sees
//     each change at the place it happened.
//
//     input.Move(io, x, y);  input.Button(io, 0, true);   // between frames
//     input.BeforeFrame(io);  ImGui::NewFrame();  input.AfterFrameRead();
#pragma once

#include <cstdint>
#include <deque>

struct ImGuiIO;

class RUDOImGuiMouseInput {
public:
    // Buttons taken: left, right, middle.
    static constexpr uint32_t kButtons = 3;
    // Events that may wait at once; past it the oldest is applied as it
    // comes (frames that never run cannot make the queue grow without end).
    static constexpr size_t kMostWaiting = 1024;

    void Move(ImGuiIO& io, float x, float y);
    // A button past kButtons is ignored.
    void Button(ImGuiIO& io, uint32_t button, bool down);
    // Applies what waited, up to the first event that has to wait for a
    // later frame.
    void BeforeFrame(ImGuiIO& io);
    // The frame has read the state: nothing has changed since.
    void AfterFrameRead();
    size_t GetWaiting() const { return mWaiting.size(); }

private:
    struct Event {
        int32_t button;  // -1: a move
        bool down;
        float x, y;
    };
    void Add(ImGuiIO& io, const Event& event);
    // Applies the event; false, nothing changed, when it must wait.
    bool Apply(ImGuiIO& io, const Event& event);
    void Force(ImGuiIO& io, const Event& event);

    std::deque<Event> mWaiting;
    bool mChanged[kButtons] = {};
    bool mAnyChanged = false;
};
