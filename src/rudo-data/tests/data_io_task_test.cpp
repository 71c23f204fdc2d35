/*
 * Tests loads and saves that run on a queue and report to a Lua callback. A task passes through
 * two stages: a worker does the file work and marks it completed, then Drain, called from the
 * test's thread, publishes the result and runs the callback. The tests therefore start tasks, wait
 * for completion, look at the buffer if needed, drain, and only then read the Lua table "calls" in
 * which the callback records its arguments.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDODataIOTask.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

class DataIOTaskTest : public RudoLuaTest {
protected:
    void SetUp() override {
        // The base fixture comes first because the Lua state it provides is used further down to
        // define the callback.
        RudoLuaTest::SetUp();
        subscriber = RUDOMainThreadTaskSubscriber::Affirm();
        queue = new RUDOTaskQueue;
        queue->Retain();
        buffer = new RUDODataBuffer;
        buffer->Retain();
        // The callback records what it was given.
        ASSERT_EQ(Run("calls = {}\n"
                      "function onDone(buf, ok) calls[#calls + 1] = {"
                      "ok = ok, ud = type(buf)} end\n"),
                  0);
    }
    void TearDown() override {
        // The references taken in SetUp are given back before the base fixture is torn down.
        buffer->Release();
        queue->Release();
        RudoLuaTest::TearDown();
    }

    // Starts a task with the global function "onDone" as its callback.
    RUDODataIOTask* Start(const std::string& file, int32_t action, bool inflate = false, bool onWorker = false) {
        // No reference is taken here, so the returned pointer must not be relied on after the
        // drain, when the task may be gone.
        RUDODataIOTask* task = new RUDODataIOTask;
        task->Init(file.c_str(), buffer, action);
        RUDOLuaState state(L);
        // The function is pushed only for SetCallback to pick up at index -1; the pop keeps the
        // Lua stack level.
        lua_getglobal(L, "onDone");
        task->SetCallback(state, -1);
        lua_pop(L, 1);
        // Set before Start, since a worker may take up the task as soon as it is queued.
        if (inflate) task->SetInflateOnLoad(true, onWorker, -15);
        task->Start(queue, subscriber);
        return task;
    }
    bool WaitCompleted(uint64_t n) {
        // At most 2500 waits of 2 ms, about 5 seconds, so a stuck worker fails the test instead of
        // hanging it.
        for (int i = 0; i < 2500; ++i) {
            if (subscriber->GetCompletedCount() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::string CallField(int i, const char* field) {
        // A call that has not happened gives "nil", while a reported failure gives "false", so the
        // tests can tell the two apart. Indexes start at 1, as in Lua.
        std::string code =
            "return tostring(calls[" + std::to_string(i) + "] and calls[" + std::to_string(i) + "]." + field + ")";
        Eval(code.c_str());
        // Copied before the pop, because Lua guarantees the characters only while the value is on
        // the stack.
        std::string v = lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    }

    RUDOMainThreadTaskSubscriber* subscriber = nullptr;
    RUDOTaskQueue* queue = nullptr;
    RUDODataBuffer* buffer = nullptr;
};

std::string Content(RUDODataBuffer* b) {
    std::vector<uint8_t> v = b->GetBytes();
    return std::string(v.begin(), v.end());
}

TEST_F(DataIOTaskTest, InflationAtPublicationOrOnTheWorker) {
    JBTEST_REQUIRE_PYTHON("zlib");
    const std::string text = "inflated content, inflated content, inflated content";
    const std::string path = dir.file("packed.bin");
    ASSERT_EQ(jbtest::RunPythonCode("import sys,zlib\n"
                                    "c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
                                    "open(sys.argv[1],'wb').write(c.compress(sys.argv[2].encode())+c.flush())\n",
                                    {path, text}),
              0);
    const std::string packed = [&] {
        std::vector<uint8_t> b = jbtest::ReadFileBytes(path);
        return std::string(b.begin(), b.end());
    }();

    // At publication: the worker leaves the compressed bytes; the drain inflates
    // them before the callback sees the buffer.
    Start(path, RUDODataIOTask::ACTION_LOAD, true, false);
    ASSERT_TRUE(WaitCompleted(1));
    EXPECT_EQ(Content(buffer), packed);
    // The "nil" proves that completion on the worker does not run the callback; only the drain
    // does.
    EXPECT_EQ(CallField(1, "ok"), "nil");
    EXPECT_EQ(RUDOMainThreadTaskSubscriber::Drain(), 1u);
    EXPECT_EQ(Content(buffer), text);
    EXPECT_EQ(CallField(1, "ok"), "true");
    EXPECT_EQ(CallField(1, "ud"), "userdata");

    // On the worker: already inflated when the worker hands it over.
    buffer->Clear();
    Start(path, RUDODataIOTask::ACTION_LOAD, true, true);
    ASSERT_TRUE(WaitCompleted(1));
    // Checked before the drain, so the inflated text can only have come from the worker.
    EXPECT_EQ(Content(buffer), text);
    RUDOMainThreadTaskSubscriber::Drain();
    EXPECT_EQ(CallField(2, "ok"), "true");
}

TEST_F(DataIOTaskTest, FailuresReachTheCallback) {
    buffer->Load("kept", 4);
    Start(dir.file("missing.bin"), RUDODataIOTask::ACTION_LOAD, true, true);
    // A save into a path whose parent is a file cannot open.
    jbtest::WriteFileText(dir.file("plain"), "x");
    Start(dir.file("plain/sub/out.bin"), RUDODataIOTask::ACTION_SAVE);
    // The folder "ok" does not exist yet, so this save has to create it. It also shows that the
    // failed load before it left "kept" in the buffer, as that is what reaches the file.
    Start(dir.file("ok/out.bin"), RUDODataIOTask::ACTION_SAVE);
    ASSERT_TRUE(WaitCompleted(3));
    EXPECT_EQ(RUDOMainThreadTaskSubscriber::Drain(), 3u);
    EXPECT_EQ(CallField(1, "ok"), "false");
    EXPECT_EQ(CallField(2, "ok"), "false");
    EXPECT_EQ(CallField(3, "ok"), "true");
    EXPECT_EQ(Content(buffer), "kept");
    std::vector<uint8_t> saved = jbtest::ReadFileBytes(dir.file("ok/out.bin"));
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "kept");
}

TEST_F(DataIOTaskTest, ASaveWithoutCallbackPublishesWithoutLua) {
    buffer->Load("abc", 3);
    RUDODataIOTask* task = new RUDODataIOTask;
    task->Init(dir.file("nocb.bin").c_str(), buffer, RUDODataIOTask::ACTION_SAVE);
    task->Start(queue, subscriber);
    ASSERT_TRUE(WaitCompleted(1));
    // Comparing the stack height around the drain shows that publishing without a callback leaves
    // nothing behind on the Lua stack.
    const int top = lua_gettop(L);
    EXPECT_EQ(RUDOMainThreadTaskSubscriber::Drain(), 1u);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(CallField(1, "ok"), "nil");
    EXPECT_EQ(jbtest::ReadFileBytes(dir.file("nocb.bin")).size(), 3u);
}

TEST_F(DataIOTaskTest, TheTaskKeepsTheBufferAlive) {
    RUDODataBuffer* own = new RUDODataBuffer;  // count 0: only the task holds it
    RUDODataIOTask* task = new RUDODataIOTask;
    task->Init(dir.file("missing").c_str(), own, RUDODataIOTask::ACTION_LOAD);
    // Init alone raised the count from 0 to 1. The test adds no reference, so it must not touch
    // the buffer after the drain.
    EXPECT_EQ(own->GetRefCount(), 1);
    task->Start(queue, subscriber);
    ASSERT_TRUE(WaitCompleted(1));
    EXPECT_EQ(own->GetSize(), 0u);          // still alive
    RUDOMainThreadTaskSubscriber::Drain();  // the task goes, and the buffer with it (ASan checks)
}

}  // namespace
