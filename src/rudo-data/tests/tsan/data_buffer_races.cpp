// Races of the data buffer: load and save tasks on a worker while the main
// thread reads and replaces the same buffer and publishes the tasks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDODataIOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

TEST(DataBufferRaces, TasksAndTheMainThreadShareOneBuffer) {
    jb_vfs_init();
    char dir[] = "/tmp/rudo_databuffer_tsan_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/f.bin";
    const std::string a(40000, 'a'), b(30000, 'b');

    RUDODataBuffer* buffer = new RUDODataBuffer;
    buffer->Retain();
    buffer->Load(a.data(), a.size());
    buffer->Save(file.c_str());
    RUDOTaskSubscriber subscriber;
    RUDOTaskQueue* queue = new RUDOTaskQueue;
    queue->Retain();
    for (int i = 0; i < 40; ++i) {
        RUDODataIOTask* task = new RUDODataIOTask;
        task->Init(file.c_str(), buffer, i % 2 ? RUDODataIOTask::ACTION_SAVE : RUDODataIOTask::ACTION_LOAD);
        task->Start(queue, &subscriber);
    }
    int published = 0;
    while (published < 40) {
        // Whole contents only: all a's or all b's, never a mix.
        std::vector<uint8_t> bytes = buffer->GetBytes();
        ASSERT_TRUE(bytes.size() == a.size() || bytes.size() == b.size());
        ASSERT_EQ(bytes.front(), bytes.back());
        buffer->Load(published % 2 ? a.data() : b.data(), published % 2 ? a.size() : b.size());
        published += static_cast<int>(subscriber.Publish());
    }
    queue->Release();
    buffer->Release();
    std::remove(file.c_str());
    rmdir(dir);
}

}  // namespace
