// RUDODrawable: what the frame draws, and the walk over a render table.
//
// A render value is a Lua table (entries 1..raw length, each a render
// value, read raw, depth first), a function (called with no arguments; an
// error is logged with its traceback and the walk goes on), a full engine
// userdata whose object casts to RUDODrawable (drawn, or collected), or
// anything else (skipped silently). A table met again inside itself, or
// nested deeper than the walk allows, is skipped with one log line.
//
// A collected stack holds a count on each object it lists, taken at the
// render-state hand-over and given back at the next one (or when the stack
// goes): in the two-thread loop the scripts may drop a drawable while the
// render thread still draws the stack, and the count keeps the object
// alive until that frame is done. Counts are given back only where the
// update thread waits (the hand-over) or the stack's owner dies.
//
// Immediate drawing (RUDODraw) from a function called while a table is
// collected is recorded: the stack holds a record at the function's place,
// and the frame plays the record's commands there (RUDODrawRecord).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "jb-core/JBLeanStack.h"
#include "jb-core/JBRTTI.h"

class RUDOLuaObject;
class RUDOLuaOwnedRef;
class RUDOLuaState;

class RUDODrawable : public virtual RTTIBase {
public:
    RUDODrawable() { JB_RTTI_INIT(RTTIBase); }
    virtual ~RUDODrawable() = default;

    // subPrimID -1: the whole object.
    virtual void Draw(int32_t subPrimID) {}
    virtual void DrawDebug(int32_t subPrimID) {}
    virtual void DrawHook() {}
    // Called on each drawable collected at the hand-over.
    virtual void CaptureRenderTable() {}
    // Called at the start of the next hand-over on each drawable the last
    // frame drew, before anything else runs there: gives back the counts
    // its capture took (a layer's own stack, the props it found). What
    // only the frame kept is then gone before the hand-over updates the
    // render group, as the collector left it for the one-thread loop.
    virtual void ReleaseCapture() {}
};

// Commands recorded for the frame, played in order by Draw; free of Lua.
// What a command holds is given back when the record is cleared (at the
// next hand-over, the update thread waiting).
class RUDODrawRecord : public RUDODrawable {
public:
    void Draw(int32_t subPrimID) override;
    void Add(std::function<void()> command) { mCommands.push_back(std::move(command)); }
    void Clear() { mCommands.clear(); }
    size_t Size() const { return mCommands.size(); }
    void Swap(RUDODrawRecord& other) { mCommands.swap(other.mCommands); }
    // Moves the other record's commands after this one's, leaving it empty.
    void Append(RUDODrawRecord& other) {
        if (mCommands.empty()) {
            mCommands.swap(other.mCommands);
            return;
        }
        for (std::function<void()>& command : other.mCommands) mCommands.push_back(std::move(command));
        other.mCommands.clear();
    }

private:
    std::vector<std::function<void()>> mCommands;
};

class RUDODrawableStack {
public:
    RUDODrawableStack() = default;
    RUDODrawableStack(const RUDODrawableStack&) = delete;
    RUDODrawableStack& operator=(const RUDODrawableStack&) = delete;
    ~RUDODrawableStack() { Reset(); }

    // Empties the stack (capacity kept) and gives back its counts.
    void Reset();
    // ReleaseCapture on each drawable listed, then Reset: the last frame's
    // counts all go back, nested stacks first.
    void Release();
    // Appends the drawable; `holder` (its engine object, may be null) is
    // counted until the next Reset. False when the stack could not grow.
    bool Push(RUDODrawable* drawable, RUDOLuaObject* holder);
    uint64_t Count() const { return mItems.top; }
    RUDODrawable* At(uint64_t i) const { return mItems.data[i]; }
    // The record immediate drawing goes to: the stack's last item when that
    // is a record, else a new one (made once, kept for later hand-overs)
    // pushed now. Null when the stack could not grow.
    RUDODrawRecord* OpenRecord();

private:
    JBLeanStack<RUDODrawable*, 64> mItems;
    JBLeanStack<RUDOLuaObject*, 64> mHolds;
    std::vector<std::unique_ptr<RUDODrawRecord>> mRecords;
    size_t mRecordsUsed = 0;
    bool mReleasing = false;  // a table layer listed in its own stack is met once
};

namespace RUDODrawableWalk {
// Draw the render value at `index`: DrawDebug(-1) with `debug`, else Draw(-1).
void DrawRenderTable(RUDOLuaState& state, int index, bool debug);
// Collect it: functions are called now, each drawable is pushed and then
// its CaptureRenderTable is called.
void CollectRenderTable(RUDODrawableStack& stack, RUDOLuaState& state, int index);
// Draw a collected stack, first to last; no Lua.
void DrawCollected(const RUDODrawableStack& stack, bool debug);
// While this thread collects a table (its functions are running): the
// record of the stack being collected that immediate drawing goes to. In
// the two-thread loop outside the hand-over (a script on the update
// thread): the render manager's record for the next frame. Null otherwise:
// immediate drawing runs at once.
RUDODrawRecord* OpenRecord();
// False when the graphics manager has no command interface to draw with
// yet (before the graphics context exists: a script drawing from main.lua,
// before the first frame): the draw named `what` is then refused with a
// log line, and the caller draws nothing.
bool CanDraw(const char* what);
// True, with the same kind of log line, when this is the update thread of
// the two-thread loop outside the hand-over: the device is the frame's
// there. For draws that need no frame begun (a loading screen's).
bool RefusedBesideFrame(const char* what);
// The same on a value held by an owned reference (nothing when empty).
void DrawRenderTableRef(RUDOLuaOwnedRef& ref, bool debug);
void CollectRenderTableRef(RUDODrawableStack& stack, RUDOLuaOwnedRef& ref);
}  // namespace RUDODrawableWalk
