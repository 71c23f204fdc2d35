// Worker threads resolve paths, stat and open files inside a mount while the
// script thread mounts, unmounts and changes path references elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../FakeArchive.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsStdio.h"
#include "testing/JBTestSupport.h"

// Three workers loop over lookups in a mount that stays in place while this thread changes another
// mount and a path reference. The stable mount is made before the workers start and removed after
// they are joined, so each of their opens and stats must succeed.
TEST(VfsRaces, LookupsDuringMountChanges) {
    jb_vfs_init();
    vfstest::RegisterFakeProvider();
    // The fake archives stand for files that exist, so jb_stat can read
    // their times.
    jbtest::TempDir tmp;
    std::string stable = tmp.file("stable"), moving = tmp.file("moving");
    jbtest::WriteFileText(stable, "");
    jbtest::WriteFileText(moving, "");
    vfstest::DeclareFakeArchive(stable, {"x.txt", "dir/y.txt"});
    vfstest::DeclareFakeArchive(moving, {"m.txt"});
    JBVfsFileSystem* fs = JBVfsFileSystem::Get();
    ASSERT_EQ(fs->MountVirtual("/race/stable", stable.c_str(), "fake", 0), 0);

    std::atomic<bool> stop{false};
    // Workers only count failures; the check is made on the main thread after the join.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                JBVfsFile* f = jb_fopen("/race/stable/dir/y.txt", "rb");
                char buf[16];
                // An entry's content is its own name, and "dir/y.txt" has 9 characters.
                if (!f || jb_fread(buf, 1, sizeof(buf), f) != 9) failures++;
                jb_fclose(f);
                JBVfsStat st;
                if (jb_stat("/race/stable/x.txt", &st) != 0 || !st.exists) failures++;
                // The results of these three calls depend on timing, so they are ignored; the
                // calls are there to run alongside the changes.
                std::string p = fs->GetAbsoluteFilePath("<ref>/x");
                (void)p;
                (void)fs->FindMount("/race/moving/m.txt");
                (void)JBFileSys::PathToRef("/race/stable/x.txt");
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        fs->MountVirtual("/race/moving", moving.c_str(), "fake", 0);
        fs->SetPathRef("ref", i % 2 ? "/race/stable" : "/race/other");
        fs->MountVirtual("/race/moving", nullptr, nullptr, 0);
        fs->SetPathRef("ref", nullptr);
    }
    // Must come before the joins, or the workers would loop forever.
    stop = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(failures.load(), 0);
    fs->MountVirtual("/race/stable", nullptr, nullptr, 0);
}
