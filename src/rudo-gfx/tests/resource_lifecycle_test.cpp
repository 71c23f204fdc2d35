// The GPU resource life cycle, driven through the resource bookkeeping with
// the recording command interface as the graphics manager's active
// interface, so every native command the life cycle issues is checked in
// order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A recorder that, like an immediate interface, answers events at once.
class AnsweringRecorder : public JBGfxRetained {
public:
    // Set to false to leave the event only recorded; the resource then stays in state 3 until a
    // test calls OnGfxEvent itself.
    bool answer = true;
    void Event(JBGfxListener* listener, uint32_t event, uintptr_t user) override {
        // Records first and answers second, so the command is in the stream before the listener
        // reacts. The answer runs inside the creating call, which is why a creation can end in
        // STATE_READY_TO_BIND without a separate playback.
        JBGfxRetained::Event(listener, event, user);
        if (answer && listener) listener->OnGfxEvent(event, user);
    }
};

// The command names of a recording (only the commands the life cycle issues).
std::vector<std::string> Commands(JBGfxRetained& r) {
    // Decodes a flat byte stream: each command is a 4-byte code followed by a payload whose size
    // depends on the code. The sizes skipped below must match what JBGfxRetained writes, or every
    // later command is read from the wrong offset.
    std::vector<uint8_t> b(r.GetStream().GetLength());
    r.CopyBytes(b.data(), b.size());
    std::vector<std::string> out;
    size_t p = 0;
    // Copies through memcpy because a comment's text can leave the next code at an unaligned
    // offset.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    while (p + 4 <= b.size()) {
        uint32_t code = u32(p);
        p += 4;
        switch (code) {
            case JBGFX_CMD_ALLOCATE:
                out.push_back("Allocate");
                p += 8;
                break;
            case JBGFX_CMD_BIND_TEXTURE:
                out.push_back("BindTexture");
                p += 8;
                break;
            case JBGFX_CMD_DELETE:
                out.push_back("Delete");
                p += 8;
                break;
            case JBGFX_CMD_EVENT:
                out.push_back("Event");
                p += 8;
                break;
            case JBGFX_CMD_FLUSH:
                out.push_back("Flush");
                p += 1;
                break;
            case JBGFX_CMD_COMMENT: {
                // A comment's payload is an 8-byte length and then that many characters. "GFX
                // UNBIND ALL" has 14, so the whole command takes 4 + 8 + 14 = 26 bytes.
                uint64_t n;
                std::memcpy(&n, b.data() + p, 8);
                std::string text(reinterpret_cast<const char*>(b.data() + p + 8), n);
                // The GPU cache's unbinding is bracketed by a comment and an
                // empty one; the empty one is left out.
                if (text == "GFX UNBIND ALL") {
                    out.push_back("UnbindAll");
                } else if (!text.empty()) {
                    // Any other text without LOADING in it counts as the drawing comment, so a new
                    // kind of comment would show up under that name.
                    out.push_back(text.find("LOADING") != std::string::npos ? "Comment:loading" : "Comment:drawing");
                }
                p += 8 + n;
                break;
            }
            // The payload size of an unlisted code is not known, so the walk cannot continue. The
            // code is put in the result, which makes a comparison fail visibly instead of losing
            // the command.
            default: out.push_back("?" + std::to_string(code)); return out;
        }
    }
    return out;
}

using Names = std::vector<std::string>;

// A resource whose hooks count their calls and return results the tests can switch, so a test can
// steer the base class through its states and see which hooks ran. Its one GPU object is a texture
// from the active interface.
class TestResource : public RUDOGfxResource {
public:
    RUDO_LUA_FACTORY_CLASS(TestResource)
    TestResource() { JB_RTTI_INIT(RUDOGfxResource); }
    // Destroy has to be called here: once the base destructor runs, virtual calls no longer reach
    // this class's OnGPUDeleteOrDiscard and the texture would not be handed over.
    ~TestResource() override { Destroy(); }

    // With cpuOK false the creation fails and the resource ends in STATE_ERROR, where it stays
    // until it is described again or destroyed, or is abandoned.
    bool OnCPUCreate() override {
        ++cpuCreates;
        hasCPUData = cpuOK;
        return cpuOK;
    }
    void OnCPUDestroy() override { hasCPUData = false; }
    bool OnGPUCreate() override {
        ++gpuCreates;
        // CreateTexture is what appears as "Allocate" in the recordings.
        if (JBGfx* gfx = ActiveGfx()) texture = gfx->CreateTexture(JBGfxTextureDesc());
        return gpuOK;
    }
    // Neither bind hook checks the interface, so one must be active whenever they run.
    void OnGPUBind() override { ActiveGfx()->BindTexture(texture.Resource()); }
    void OnGPUUnbind() override { ActiveGfx()->BindTexture(JBGfxResource::EMPTY); }
    void OnGPUDeleteOrDiscard(bool shouldDelete) override {
        // With shouldDelete true the handle goes to the clerk's queue and is deleted natively in a
        // later update; with false only the record is reset. Clearing the member afterwards gives
        // up this resource's own handle, so the texture tests as empty at once in both cases.
        RUDOGfxResourceClerk::DeleteOrDiscard(texture, shouldDelete);
        texture.Clear();
    }
    bool OnGPUUpdate() override {
        ++updates;
        return updateOK;
    }

    bool cpuOK = true, gpuOK = true, updateOK = true, hasCPUData = false;
    int cpuCreates = 0, gpuCreates = 0, updates = 0;
    JBGfxHandle texture;
};

}  // namespace

RUDO_LUA_FACE(TestResource) {}

namespace {

// Connects the manager's clerk to a recorder and keeps a count on each resource made, so that
// tests can drive updates by hand and compare the exact commands. The Lua globals created and
// reloads count the script callbacks.
class ResourceLifecycleTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        mgr = RUDOGfxMgr::Affirm();
        render = RUDORenderMgr::Affirm();
        clerk = &mgr->GetResourceClerk();
        NewRecorder();
        RUDORegisterLuaClass<TestResource>();
        // The listeners and reloaders do arithmetic on these globals, which would raise an error
        // on nil.
        ASSERT_EQ(Run("created = 0; reloads = 0"), 0);
    }
    void TearDown() override {
        // The order matters: a release may run the destructor and so Destroy, which needs the
        // manager and the Lua state still in place. The recorder is detached before it is deleted,
        // and the base class closes down last.
        for (TestResource* r : made) r->Release();
        made.clear();
        mgr->SetActiveGfx(nullptr);
        delete recorder;
        RudoLuaTest::TearDown();
    }
    void NewRecorder() {
        // Detaches the old recorder first so the manager does not hold a deleted pointer. On the
        // first call recorder is null and the delete does nothing.
        mgr->SetActiveGfx(nullptr);
        delete recorder;
        recorder = new AnsweringRecorder;
        mgr->SetActiveGfx(recorder);
    }
    // A resource bound to a Lua global with a listener counting "created".
    TestResource* Make(const char* global = "res") {
        TestResource* r = new TestResource;
        // The fixture's own count, given back in TearDown, keeps the pointer valid even if the
        // script drops or overwrites the global.
        r->Retain();
        made.push_back(r);
        RUDOLuaState state(L);
        r->PushLuaUserdata(state);
        lua_setglobal(L, global);
        // Event 0 is GFX_EVENT_CREATED, as the ScriptFace test asserts.
        std::string code = std::string(global) + ":setListener(0, function() created = created + 1 end)";
        EXPECT_EQ(Run(code.c_str()), 0);
        return r;
    }
    // Installs the reloader without running it, unlike setReloader from a script, which calls it
    // at once. A test using this helper therefore starts with reloads at 0.
    void SetReloader(TestResource* r) {
        ASSERT_EQ(luaL_loadstring(L, "reloads = reloads + 1"), 0);
        RUDOLuaState state(L);
        r->mReloader.SetRef(r, state, -1);
        lua_pop(L, 1);
    }
    lua_Integer Global(const char* name) {
        lua_getglobal(L, name);
        lua_Integer v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
    // Returns the commands since the last recorder was made and starts a new one, so each call
    // covers only what came after the previous one. The new recorder has answer set to true again.
    Names Take() {
        Names n = Commands(*recorder);
        NewRecorder();
        return n;
    }
    // Resource ages are measured in mFrames, so raising it ages a resource without rendering
    // anything.
    void EndFrame() { ++render->mFrames; }

    RUDOGfxMgr* mgr = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxResourceClerk* clerk = nullptr;
    AnsweringRecorder* recorder = nullptr;
    std::vector<TestResource*> made;
};

TEST_F(ResourceLifecycleTest, DescribedResourceIsCreatedExactlyOnceAtTheNextUpdate) {
    TestResource* r = Make();
    EXPECT_EQ(r->GetState(), STATE_UNINITIALIZED);
    EXPECT_TRUE(clerk->IsRegistered(r));
    r->FinishInit();
    EXPECT_EQ(r->GetState(), STATE_READY_FOR_CPU_CREATE);
    EXPECT_TRUE(clerk->IsPending(r, RUDOGfxResource::DRAWING_PIPELINE));
    EXPECT_EQ(Take(), Names{});  // describing issues nothing

    clerk->Update();
    // The update announces the drawing queue, OnGPUCreate allocates the texture, and the created
    // event is sent and answered. The unbinding closes the pass.
    EXPECT_EQ(Take(), (Names{"Comment:drawing", "Allocate", "Event", "UnbindAll"}));
    EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(Global("created"), 1);
    EXPECT_FALSE(r->hasCPUData);  // the CPU copy goes once the GPU objects are issued
    EXPECT_EQ(clerk->GetDrawingCount(), 0u);

    // With both queues empty the update issues nothing, not even the comment or the unbinding.
    clerk->Update();
    EXPECT_EQ(Take(), Names{});
    EXPECT_EQ(r->Bind(), STATE_READY_TO_BIND);
    EXPECT_EQ(Take(), Names{"BindTexture"});
    EXPECT_EQ(r->gpuCreates, 1);
    EXPECT_EQ(Global("created"), 1);

    // A new description of a ready resource is an update, not a new creation.
    r->FinishInit();
    EXPECT_EQ(r->GetState(), STATE_GPU_UPDATE_PENDING);
    clerk->Update();
    EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(r->gpuCreates, 1);
}

TEST_F(ResourceLifecycleTest, WithoutAnAnswerTheResourceWaitsForTheCreatedEvent) {
    TestResource* r = Make();
    // Must be set after the last Take or NewRecorder and before the update, since a replaced
    // recorder would answer again.
    recorder->answer = false;
    r->FinishInit();
    clerk->Update();
    EXPECT_EQ(r->GetState(), STATE_GPU_CREATE_PENDING);
    // The event is kept with its listener, so the recording alone is enough to deliver the answer
    // later.
    ASSERT_EQ(recorder->GetRecordCount(), 1u);
    EXPECT_EQ(recorder->GetRecord(0).listener, static_cast<JBGfxListener*>(r));
    EXPECT_EQ(Global("created"), 0);
    r->OnGfxEvent(RUDOGfxResource::GFX_EVENT_CREATED, 0);  // played back
    EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(Global("created"), 1);
}

TEST_F(ResourceLifecycleTest, BindCreatesOnTheSpot) {
    TestResource* never = Make("a");
    EXPECT_EQ(never->Bind(), STATE_UNINITIALIZED);  // nothing described
    TestResource* r = Make("b");
    r->FinishInit();
    EXPECT_EQ(r->Bind(), STATE_READY_TO_BIND);
    // The never described resource adds nothing here: its Bind issued no BindTexture. The other
    // one is created without the comment and the unbinding, which belong to the clerk's update.
    EXPECT_EQ(Take(), (Names{"Allocate", "Event", "BindTexture"}));
    // Bind does not take the resource out of the drawing queue. The update therefore still opens
    // and closes a pass, but allocates nothing.
    clerk->Update();  // the queued creation finds it ready
    EXPECT_EQ(Take(), (Names{"Comment:drawing", "UnbindAll"}));
    EXPECT_EQ(r->gpuCreates, 1);
}

TEST_F(ResourceLifecycleTest, AgeAndPurge) {
    TestResource* r = Make();
    render->mFrames = 5;
    EXPECT_EQ(r->GetAge(), 5u);  // never bound: the render count
    r->FinishInit();
    clerk->Update();
    r->Bind();
    // The bind happened at frame 5. One more frame gives 6 - 5 = 1, and the eight below give 14 -
    // 5 = 9.
    EndFrame();
    EXPECT_EQ(r->GetAge(), 1u);
    for (int i = 0; i < 8; ++i) EndFrame();
    EXPECT_EQ(r->GetAge(), 9u);
    Take();

    struct {
        // The age is a minimum, inclusive: at age 9 a limit of 10 refuses and a limit of 9
        // releases.
        uint32_t age;
        bool released;
    } const cases[] = {{10, false}, {9, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(r->SoftRelease(c.age), c.released) << c.age;
    }
    EXPECT_EQ(r->GetState(), STATE_READY_FOR_CPU_CREATE);
    EXPECT_FALSE(r->texture);
    // A release queues two things, the old texture for deletion and the resource itself for a new
    // creation.
    EXPECT_EQ(clerk->GetQueuedHandleCount(), 1u);
    EXPECT_TRUE(clerk->IsPending(r, RUDOGfxResource::DRAWING_PIPELINE));
    EXPECT_EQ(Take(), Names{});  // nothing native until the update

    clerk->Update();
    // Deletions run first, in the loading pass between two flushes, and the rebuild follows in the
    // drawing pass.
    EXPECT_EQ(Take(), (Names{"Comment:loading", "Flush", "Delete", "Flush", "UnbindAll", "Comment:drawing", "Allocate",
                             "Event", "UnbindAll"}));
    EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(Global("created"), 2);

    // Age 0 releases whatever is not in error.
    EXPECT_TRUE(r->SoftRelease(0));
    r->cpuOK = false;
    clerk->Update();
    EXPECT_EQ(r->GetState(), STATE_ERROR);
    EXPECT_FALSE(r->SoftRelease(0));
    EXPECT_EQ(r->Bind(), STATE_ERROR);
    r->cpuOK = true;
    r->FinishInit();  // a new description leaves the error
    EXPECT_EQ(r->GetState(), STATE_READY_FOR_CPU_CREATE);
}

TEST_F(ResourceLifecycleTest, PurgingLeavesUndescribedAndAbandonedResourcesAlone) {
    TestResource* undescribed = Make("a");
    TestResource* abandoned = Make("b");
    // This one gets a real texture before it is abandoned, so the single Delete expected below is
    // its own. The undescribed resource has nothing to delete.
    abandoned->FinishInit();
    clerk->Update();
    abandoned->Abandon();
    Take();
    clerk->PurgeResources(0);
    EXPECT_FALSE(undescribed->SoftRelease(0));
    EXPECT_FALSE(abandoned->SoftRelease(0));
    EXPECT_EQ(undescribed->GetState(), STATE_UNINITIALIZED);
    EXPECT_EQ(abandoned->GetState(), STATE_ABANDONED);
    EXPECT_EQ(clerk->GetDrawingCount(), 0u);
    clerk->Update();
    EXPECT_EQ(Take(), (Names{"Comment:loading", "Flush", "Delete", "Flush", "UnbindAll"}));
    EXPECT_EQ(undescribed->cpuCreates, 0);
}

TEST_F(ResourceLifecycleTest, QueuedDeletionsRunTogetherBetweenTwoFlushes) {
    std::vector<TestResource*> rs;
    for (const char* name : {"a", "b", "c"}) {
        TestResource* r = Make(name);
        r->FinishInit();
        rs.push_back(r);
    }
    clerk->Update();
    Take();
    // Destroy only queues the handles, which keeps the native deletions together in the next
    // update. It also returns the resources to the undescribed state, so no drawing pass follows
    // to rebuild them.
    for (TestResource* r : rs) r->Destroy();
    for (TestResource* r : rs) EXPECT_EQ(r->GetState(), STATE_UNINITIALIZED);
    EXPECT_EQ(clerk->GetQueuedHandleCount(), 3u);
    EXPECT_EQ(Take(), Names{});
    clerk->Update();
    EXPECT_EQ(Take(), (Names{"Comment:loading", "Flush", "Delete", "Delete", "Delete", "Flush", "UnbindAll"}));
    EXPECT_EQ(clerk->GetQueuedHandleCount(), 0u);
    clerk->Update();
    EXPECT_EQ(Take(), Names{});
}

TEST_F(ResourceLifecycleTest, AbandonTwice) {
    TestResource* r = Make();
    r->FinishInit();
    // Moves the resource to the loading queue, to show that abandoning empties that queue too and
    // not only the default one.
    r->ScheduleForGPUCreate(RUDOGfxResource::LOADING_PIPELINE);
    r->Abandon();
    EXPECT_EQ(r->GetState(), STATE_ABANDONED);
    EXPECT_FALSE(clerk->IsRegistered(r));
    EXPECT_EQ(clerk->GetLoadingCount(), 0u);
    r->Abandon();  // only unregisters again
    EXPECT_EQ(r->GetState(), STATE_ABANDONED);
    // STATE_ABANDONED is final: creating, describing, destroying, binding and renewing all leave
    // it unchanged and issue no command.
    EXPECT_FALSE(r->Affirm());
    r->AffirmFromScript();
    r->FinishInit();
    r->Destroy();
    EXPECT_EQ(r->Bind(), STATE_ABANDONED);
    EXPECT_EQ(r->GetState(), STATE_ABANDONED);
    EXPECT_EQ(r->gpuCreates, 0);
    clerk->RenewResources();
    EXPECT_EQ(r->GetState(), STATE_ABANDONED);
    EXPECT_EQ(Take(), Names{});
}

TEST_F(ResourceLifecycleTest, RenewRebuildsAtOnceWithoutDeletingTheLostObjects) {
    TestResource* ready = Make("a");
    TestResource* fresh = Make("b");
    TestResource* broken = Make("c");
    ready->FinishInit();
    broken->cpuOK = false;
    broken->FinishInit();
    clerk->Update();
    ASSERT_EQ(broken->GetState(), STATE_ERROR);
    JBGfxHandle old = ready->texture;
    ready->SoftRelease(0);  // a queued deletion from the lost context
    ready->FinishInit();
    clerk->Update();
    // Holding the handle keeps the record alive after the resource clears its own, so its status
    // can still be read after the renewal.
    old = ready->texture;
    Take();

    // Leaves a handle in the deletion queue just before the renewal, which must drop it: the
    // object belongs to the lost context, and a Delete would show in the recording.
    ready->SoftRelease(0);
    clerk->RenewResources();
    EXPECT_EQ(clerk->GetQueuedHandleCount(), 0u);  // forgotten, not deleted
    // Renewal creates directly, outside the clerk's passes, so there is no comment, flush or
    // unbinding.
    EXPECT_EQ(Take(), (Names{"Allocate", "Event"}));
    EXPECT_EQ(ready->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(old->status, (uint32_t)JBGFX_STATUS_EMPTY);  // the lost object's record was reset
    EXPECT_EQ(fresh->GetState(), STATE_UNINITIALIZED);
    EXPECT_EQ(broken->GetState(), STATE_ERROR);
    // Only the first resource ever fires its listener: at the first update, at the rebuild after
    // the soft release, and at the renewal.
    EXPECT_EQ(Global("created"), 3);
}

TEST_F(ResourceLifecycleTest, SchedulingPipelines) {
    TestResource* r = Make();
    EXPECT_FALSE(r->ScheduleForGPUCreate(0));  // nothing described
    r->FinishInit();
    clerk->Update();
    EXPECT_TRUE(r->ScheduleForGPUCreate(0));  // ready: nothing queued
    EXPECT_EQ(clerk->GetDrawingCount(), 0u);
    r->SoftRelease(0);
    clerk->Update();
    r->SoftRelease(0);
    EXPECT_TRUE(r->ScheduleForGPUCreate(2));  // an unknown pipeline queues nothing
    EXPECT_EQ(r->GetState(), STATE_READY_FOR_CPU_CREATE);
    // A resource waits in one pipeline at most. Scheduling it for loading takes it out of drawing,
    // and the next request moves it back, so the counts end at 0 and 1.
    EXPECT_TRUE(r->ScheduleForGPUCreate(RUDOGfxResource::LOADING_PIPELINE));
    EXPECT_TRUE(clerk->IsPending(r, RUDOGfxResource::LOADING_PIPELINE));
    EXPECT_TRUE(r->ScheduleForGPUCreate(RUDOGfxResource::DRAWING_PIPELINE));
    EXPECT_FALSE(clerk->IsPending(r, RUDOGfxResource::LOADING_PIPELINE));
    EXPECT_TRUE(clerk->IsPending(r, RUDOGfxResource::DRAWING_PIPELINE));
    EXPECT_EQ(clerk->GetLoadingCount(), 0u);
    EXPECT_EQ(clerk->GetDrawingCount(), 1u);
    EXPECT_FALSE(r->ScheduleForGPUUpdate());  // only a ready resource has an update
}

TEST_F(ResourceLifecycleTest, ReloadersRunBeforeEveryCreation) {
    TestResource* r = Make();
    SetReloader(r);
    EXPECT_TRUE(r->HasReloader());
    EXPECT_TRUE(r->InvokeReloader());
    // The count then rises by one for each creation: 2 at the update, 3 when Bind rebuilds the
    // released resource, and 4 at the renewal.
    EXPECT_EQ(Global("reloads"), 1);
    r->FinishInit();
    clerk->Update();
    EXPECT_EQ(Global("reloads"), 2);
    r->SoftRelease(0);
    r->Bind();
    EXPECT_EQ(Global("reloads"), 3);
    clerk->RenewResources();
    EXPECT_EQ(Global("reloads"), 4);
    // An update of a ready resource does not reload.
    r->FinishInit();
    r->Affirm();
    EXPECT_EQ(Global("reloads"), 4);
    r->mReloader.Clear();
    EXPECT_FALSE(r->InvokeReloader());
}

TEST_F(ResourceLifecycleTest, TwoThreadLoopKeepsLuaInsideTheHandOff) {
    clerk->SetAsync(true);
    TestResource* plain = Make("a");
    TestResource* reloaded = Make("b");
    SetReloader(reloaded);
    plain->FinishInit();
    reloaded->FinishInit();

    // The render thread binds outside the hand-off: the plain resource is
    // made, but its Lua listener waits; the reloaded one waits whole.
    EXPECT_EQ(plain->Bind(), STATE_READY_TO_BIND);
    // A reloader is Lua code and may not run outside the hand-off, so the whole creation is put
    // off and the state stays at 1.
    EXPECT_EQ(reloaded->Bind(), STATE_READY_FOR_CPU_CREATE);
    EXPECT_EQ(Global("created"), 0);
    EXPECT_EQ(Global("reloads"), 0);
    EXPECT_EQ(reloaded->gpuCreates, 0);

    // Script requests that need native work wait for the update too.
    clerk->RequestRenew();
    reloaded->AffirmFromScript();
    EXPECT_EQ(reloaded->gpuCreates, 0);
    EXPECT_EQ(plain->gpuCreates, 1);

    clerk->Update();                  // inside the hand-off
    EXPECT_EQ(Global("created"), 3);  // the queued one, then both renewed
    EXPECT_GE(Global("reloads"), 1);
    EXPECT_EQ(reloaded->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(plain->GetState(), STATE_READY_TO_BIND);

    clerk->RequestPurge(0);
    EXPECT_EQ(plain->GetState(), STATE_READY_TO_BIND);
    clerk->Update();
    EXPECT_EQ(plain->GetState(), STATE_READY_TO_BIND);  // purged, then rebuilt in the same update
    // One creation by Bind, one by the renewal and one after the purge.
    EXPECT_EQ(plain->gpuCreates, 3);
    clerk->SetAsync(false);
}

TEST_F(ResourceLifecycleTest, WithoutAGraphicsManager) {
    TestResource* r = Make();
    r->FinishInit();
    // A hand-made record with no interface behind it, which lets DeleteOrDiscard be checked
    // without any resource.
    JBGfxHandle record(new JBGfxResource(JBGFX_RESOURCE_TEXTURE, 5, JBGFX_STATUS_ALLOCATED, nullptr));
    RUDOGfxResourceClerk::DeleteOrDiscard(record, false);  // discard: the record is only reset
    // Discarding resets the type but leaves the native name of 5 in place, and nothing is queued
    // for deletion.
    EXPECT_EQ(record->type, 0u);
    EXPECT_EQ(record->nativeName, 5u);
    EXPECT_EQ(clerk->GetQueuedHandleCount(), 0u);
    RUDOGfxResourceClerk::DeleteOrDiscard(JBGfxHandle(), true);  // an empty handle: nothing
    EXPECT_EQ(clerk->GetQueuedHandleCount(), 0u);
}

TEST_F(ResourceLifecycleTest, ScriptFace) {
    TestResource* r = Make();
    // Setting a reloader from a script runs it at once, even on an undescribed resource, so
    // reloads is already 1 here.
    ASSERT_EQ(Run("local C = TestResource; assert(C.STATE_READY_TO_BIND == 4 and C.STATE_ERROR == 6 and "
                  "C.GFX_EVENT_CREATED == 0)\n"
                  "assert(C.DRAWING_PIPELINE == 0 and C.LOADING_PIPELINE == 1 and C.STATE_UNINITIALIZED == 0)\n"
                  "assert(res:getResourceState() == 0)\n"
                  "assert(res:purge() == false)\n"  // nothing described: nothing to release
                  "res:setReloader(function() reloads = reloads + 1 end)\n"
                  "assert(reloads == 1)\n"),
              0);
    render->mFrames = 12;
    EXPECT_EQ(Run("assert(res:getAge() == 12)"), 0);
    r->FinishInit();
    // The creation by affirm runs the reloader a second time. The resource has not been bound, so
    // its age is the render count of 12, which is over the limit of 5, and softRelease succeeds.
    // Setting the reloader to nil does not call it.
    ASSERT_EQ(Run("res:affirm(); assert(res:getResourceState() == 4); assert(created == 1 and reloads == 2)\n"
                  "res:scheduleForGPUCreate(2); assert(res:getResourceState() == 4)\n"
                  "assert(res:softRelease(5) == true); assert(res:getResourceState() == 1)\n"
                  "res:setReloader(nil); assert(reloads == 2)\n"
                  "res:abandon(); res:abandon(); res:affirm()\n"
                  "assert(res:getResourceState() == 7)\n"
                  "assert(res:purge() == false and res:getResourceState() == 7)\n"),
              0);
    EXPECT_FALSE(clerk->IsRegistered(r));
    // Not a resource: reported, and no results.
    BeginCapture();
    // A plain table passed as self gives a logged message instead of a Lua error: the call returns
    // zero values and the chunk still succeeds.
    EXPECT_EQ(Run("local f = res.getResourceState; assert(select('#', f({})) == 0)"), 0);
    EXPECT_NE(EndCapture().find("at position 1"), std::string::npos);
}


// Every operation from every state: the state afterwards.
TEST_F(ResourceLifecycleTest, TransitionTable) {
    // The order is shared by the names, the table's columns and the switch at the end of the loop,
    // so a new operation must be added to all of them, before OPS, which is the count.
    enum Op { FINISH_INIT, CPU_CREATE, CPU_AFFIRM, AFFIRM, BIND, SOFT_RELEASE, RENEW, DESTROY, ABANDON, UPDATE, OPS };
    const char* const names[OPS] = {"FinishInit",  "DoCPUCreate", "DoCPUAffirm", "Affirm",  "Bind",
                                    "SoftRelease", "Renew",       "Destroy",     "Abandon", "ScheduleForGPUUpdate"};
    // Rows: the starting state; columns: the operations above.
    const int32_t table[8][OPS] = {
        /* 0 */ {1, 0, 0, 0, 0, 0, 0, 0, 7, 0},
        /* 1 */ {1, 2, 4, 4, 4, 1, 4, 0, 7, 1},
        /* 2 */ {2, 2, 4, 4, 4, 1, 4, 0, 7, 2},
        /* 3 */ {3, 3, 3, 3, 3, 1, 3, 0, 7, 3},
        /* 4 */ {5, 4, 4, 4, 4, 1, 4, 0, 7, 5},
        /* 5 */ {5, 5, 5, 4, 4, 1, 4, 0, 7, 5},
        /* 6 */ {1, 6, 6, 6, 6, 6, 6, 0, 7, 6},
        /* 7 */ {7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    };
    // Each of the 80 pairs gets a fresh resource, is brought to its starting state, and has one
    // operation applied. For example, table[4][FINISH_INIT] is 5: describing a ready resource
    // again makes an update pending.
    for (int32_t from = 0; from < 8; ++from) {
        for (int op = 0; op < OPS; ++op) {
            NewRecorder();
            // The recorder stays silent during the operation as well, which is why a renewal from
            // state 3 ends in 3 again, while from state 4 it ends in 4.
            recorder->answer = from != STATE_GPU_CREATE_PENDING;  // state 3 waits for its event
            TestResource* r = Make(("r" + std::to_string(from) + "_" + std::to_string(op)).c_str());
            switch (from) {
                case 0: break;
                case 1: r->FinishInit(); break;
                case 2:
                    r->FinishInit();
                    r->DoCPUCreate();
                    break;
                case 3:
                    r->FinishInit();
                    // The event is not answered here, so the creation stops at state 3; with an
                    // answer the same call would reach 4.
                    r->DoCPUAffirm();
                    break;
                case 4:
                    r->FinishInit();
                    r->Affirm();
                    break;
                case 5:
                    r->FinishInit();
                    r->Affirm();
                    // The second description of a ready resource is what leads to state 5.
                    r->FinishInit();
                    break;
                case 6:
                    // The flag stays false for the operation too, so the later attempts to create
                    // cannot leave the error state.
                    r->cpuOK = false;
                    r->FinishInit();
                    r->Affirm();
                    break;
                case 7: r->Abandon(); break;
            }
            // Ends the whole test if the setup misses its state, since the table row would then
            // say nothing about the operation.
            ASSERT_EQ(r->GetState(), from) << "could not reach state " << from;
            switch (op) {
                case FINISH_INIT: r->FinishInit(); break;
                case CPU_CREATE: r->DoCPUCreate(); break;
                case CPU_AFFIRM: r->DoCPUAffirm(); break;
                case AFFIRM: r->Affirm(); break;
                case BIND: r->Bind(); break;
                case SOFT_RELEASE: r->SoftRelease(0); break;
                case RENEW: r->Renew(); break;
                case DESTROY: r->Destroy(); break;
                case ABANDON: r->Abandon(); break;
                case UPDATE: r->ScheduleForGPUUpdate(); break;
            }
            EXPECT_EQ(r->GetState(), table[from][op]) << names[op] << " from state " << from;
        }
    }
}


TEST_F(ResourceLifecycleTest, ManagerPurgesAndRenewsForScripts) {
    // Makes the manager reachable from scripts under its class name.
    RUDORegisterLuaClass<RUDOGfxMgr>();
    TestResource* r = Make();
    r->FinishInit();
    clerk->Update();
    ASSERT_EQ(r->GetState(), STATE_READY_TO_BIND);
    ASSERT_EQ(Run("RUDOGfxMgr.purgeResources()"), 0);
    EXPECT_EQ(r->GetState(), STATE_READY_FOR_CPU_CREATE);
    clerk->Update();
    ASSERT_EQ(Run("RUDOGfxMgr.renewResources()"), 0);
    EXPECT_EQ(r->gpuCreates, 3);  // created, rebuilt after the purge, renewed

    // In the two-thread loop both wait for the render thread's update.
    clerk->SetAsync(true);
    // One function is called with a colon and the other with a dot; both forms are accepted.
    ASSERT_EQ(Run("RUDOGfxMgr:purgeResources(0); RUDOGfxMgr.renewResources()"), 0);
    EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(r->gpuCreates, 3);
    clerk->Update();
    // The count shows the order: renewing first rebuilds a ready resource, and the purge then
    // forces another creation. A purge followed by the renewal would need only one creation and
    // give 4.
    EXPECT_EQ(r->gpuCreates, 5);  // renewed, then purged and rebuilt
    EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    clerk->SetAsync(false);
}

// In the two-thread loop the script's releases and abandonments change
// nothing on the thread that runs Lua: the next update carries them out.
TEST_F(ResourceLifecycleTest, ScriptReleaseAndAbandonWaitForTheHandOff) {
    TestResource* released = Make("released");
    TestResource* abandoned = Make("abandoned");
    TestResource* purged = Make("purged");
    for (TestResource* r : {released, abandoned, purged}) r->FinishInit();
    clerk->Update();
    Take();
    // None of the three has been bound, so each has age 3: old enough for the limit of 2 below,
    // too young for the limit of 4.
    render->mFrames = 3;
    clerk->SetAsync(true);
    // The return values are decided at once, although the work waits. The last call returns false
    // while the state still reads ready, because the abandonment is already on record.
    ASSERT_EQ(Run("assert(released:softRelease(2) == true)\n"
                  "assert(purged:purge(4) == false)\n"  // too young: nothing to do, then or later
                  "abandoned:abandon()\n"
                  "assert(abandoned:softRelease() == false)\n"),  // abandoning wins
              0);
    for (TestResource* r : {released, abandoned, purged}) EXPECT_EQ(r->GetState(), STATE_READY_TO_BIND);
    EXPECT_TRUE(clerk->IsRegistered(abandoned));
    EXPECT_EQ(Take(), Names{});  // no native work on this thread

    clerk->Update();
    EXPECT_EQ(abandoned->GetState(), STATE_ABANDONED);
    EXPECT_FALSE(clerk->IsRegistered(abandoned));
    EXPECT_EQ(released->GetState(), STATE_READY_TO_BIND);  // released, then rebuilt in the same update
    // The released resource was created twice. The others stay at one: the purge was refused for
    // age, and an abandoned resource is not rebuilt.
    EXPECT_EQ(released->gpuCreates, 2);
    EXPECT_EQ(purged->gpuCreates, 1);
    EXPECT_EQ(abandoned->gpuCreates, 1);
    clerk->SetAsync(false);
}

}  // namespace
