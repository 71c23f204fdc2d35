// The load task's worker decodes while the main thread drains and edits the
// data buffer; run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-stream/JBMemStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-image/RUDOImageLoadTask.h"
#include "rudo-task/RUDOTaskQueue.h"

TEST(ImageLoadRaces, WorkerDecodesWhileTheMainThreadDrains) {
    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    JBContextMgr::SetCurrent(context);
    RUDOImageFormatPngInstall();
    RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
    std::vector<uint8_t> file;
    {
        RUDOImage source;
        source.Init(16, 16, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        // The one pixel set here is the one read back from each target at the end.
        source.SetColor(3, 3, 0xFF00FF00u);
        JBMemStream out;
        ASSERT_TRUE(source.Write(out, "png"));
        file.resize(size_t(out.GetLength()));
        // Rewinds to byte 0 so that the read below copies the whole encoded image, as many bytes
        // as the length just taken.
        out.SetCursor(0);
        out.ReadBytes(file.data(), file.size());
    }
    auto* queue = new RUDOTaskQueue;
    queue->Retain();
    auto* buffer = new RUDODataBuffer;
    buffer->Retain();
    buffer->Load(file.data(), file.size());
    std::vector<RUDOImage*> targets;
    const int count = 8;
    for (int i = 0; i < count; ++i) {
        auto* target = new RUDOImage;
        target->Retain();
        targets.push_back(target);
        auto* task = new RUDOImageLoadTask;
        task->Init(buffer, target, 0);
        // All eight tasks share one buffer, so the Load that follows can overlap the decoding of
        // this task and of those started in earlier rounds.
        task->Start(queue, subscriber);
        // The script side rewrites the bytes meanwhile (same content), under the lock.
        buffer->Load(file.data(), file.size());
    }
    uint32_t published = 0;
    // Drain's results are added up until they reach 8. The cap of 5000 rounds, each sleeping at
    // least 1 ms, gives the workers about five seconds or more; a task that never publishes then
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 5000 && published < uint32_t(count); ++i) {
        published += RUDOMainThreadTaskSubscriber::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // EXPECT rather than ASSERT, so a failure still reaches the releases and the context's
    // deletion.
    EXPECT_EQ(published, uint32_t(count));
    for (RUDOImage* t : targets) {
        EXPECT_EQ(t->GetColor(3, 3), 0xFF00FF00u);
        t->Release();
    }
    buffer->Release();
    queue->Release();
    JBContextMgr::SetCurrent(nullptr);
    JBContextMgr::Delete(context);
}
