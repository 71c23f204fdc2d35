// RUDODataIOTask: loads a file into a data buffer, or saves a data buffer to
// a file, on a task queue's worker, and calls a Lua function with the buffer
// when it is published on the thread that owns Lua.
//
// The callback gets (buffer, ok): ok is false when the file could not be
// read (the content is then unchanged), when the inflation failed, or when
// the save did not write every byte.
//
// The task holds the buffer (and with it the buffer's userdata) until the
// task is destroyed, so a script may drop its last reference meanwhile.
#pragma once

#include <cstdint>

#include "jb-util/JBString.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-task/RUDOTask.h"

class RUDODataBuffer;
class RUDOLuaState;

class RUDODataIOTask : public RUDOTask {
public:
    enum : int32_t {
        ACTION_NONE = 0,
        ACTION_LOAD = 1,
        ACTION_SAVE = 2,
    };

    RUDODataIOTask() = default;
    ~RUDODataIOTask() override;

    // Stores the three; the buffer retains itself for the task.
    void Init(const char* fileName, RUDODataBuffer* buffer, int32_t action);
    // The value at the index becomes the callback (nil or absent: none).
    void SetCallback(RUDOLuaState& state, int index);
    // The buffer's userdata (the value at the index) is kept until the task
    // goes. The buffer's retain of itself keeps the buffer, but under the
    // collector's steps not always its userdata, which the callback would
    // then get as nil.
    void HoldUserdata(RUDOLuaState& state, int index) { bufferUserdata.SetRef(state, index); }
    // Inflate the loaded bytes, on the worker or at publication.
    void SetInflateOnLoad(bool inflate, bool onWorker, int32_t windowBits);

    void Execute() override;
    void Publish() override;

    bool Succeeded() const { return succeeded; }

    JBString fileName;
    RUDODataBuffer* buffer = nullptr;
    RUDOLuaStrongRef onFinish;
    RUDOLuaStrongRef bufferUserdata;
    int32_t action = ACTION_NONE;
    bool inflate = false;
    bool inflateOnWorker = false;
    int32_t windowBits = 0;

private:
    void InflateLoaded();

    bool succeeded = false;  // written on the worker, read at publication
};
