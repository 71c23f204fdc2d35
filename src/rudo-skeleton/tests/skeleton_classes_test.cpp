// The skeleton classes through their script faces: the script-built atlas,
// skeleton data loads and their failures, name queries, the skeleton props'
// bone and slot methods, slot props (order, priorities, locks, links,
// unload), the mix table, and the animation's spans, weights, mixing and
// events.
#include <gtest/gtest.h>

#include <cstring>

#include "SkeletonTestSupport.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "skeleton-runtime/SkRuntime.h"

namespace {

// --- atlas ---------------------------------------------------------------------------------

TEST_F(SkeletonTest, AtlasRegionsTruncateRotateAndTakeThePageSize) {
    // The page is 64 by 32, so a division by the wrong side would show in the expected
    // coordinates.
    PublishTexture("tex", 64, 32);
    // The four numbers after the first two sizes end with the region's x and y; index, rotation
    // and page size follow and may be left out. Region "d" passes an atlas where a texture belongs
    // and must give no value and add no region.
    Expect(R"(
        atlas = RUDOSpineAtlas.new()
        ok1 = atlas:addRegion("a", tex, 10.9, 6.2, 12, 8, 1, 1, 4.7, 2.5)
        ok2 = atlas:addRegion("b", tex, 10, 6, 10, 6, 0, 0, 4, 2, 5, true)
        ok3 = atlas:addRegion("c", tex, 8, 8, 8, 8, 0, 0, 8, 8, -1, false, 16, 16)
        bad = atlas:addRegion("d", atlas)
    )");
    EXPECT_TRUE(Bool("return ok1 and ok2 and ok3"));
    EXPECT_TRUE(Bool("return bad == nil"));
    skAtlas* atlas = Global<RUDOSpineAtlas>("atlas")->GetAtlas();
    skAtlasRegion* a = atlas->regions;
    ASSERT_TRUE(a && a->next && a->next->next);
    EXPECT_EQ(a->next->next->next, nullptr);  // "d" was refused
    EXPECT_STREQ(a->name, "a");
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->x, 4);
    // Fractions are cut before the division: x 4.7 becomes 4 and width 10.9 becomes 10, so u is
    // 4/64 and u2 is (4 + 10)/64. Height 6.2 becomes 6, which puts v2 at (2 + 6)/32.
    EXPECT_FLOAT_EQ(a->u, 4.0f / 64);
    EXPECT_FLOAT_EQ(a->v, 2.0f / 32);
    EXPECT_FLOAT_EQ(a->u2, 14.0f / 64);
    EXPECT_FLOAT_EQ(a->v2, 8.0f / 32);
    EXPECT_EQ(a->index, -1);
    skAtlasRegion* b = a->next;
    EXPECT_TRUE(b->rotate);
    EXPECT_EQ(b->index, 5);
    // Region "b" is 10 by 6 at (4, 2). Rotated, it takes 6 across and 10 down on the page, so u2
    // is 10/64 and v2 is 12/32.
    EXPECT_FLOAT_EQ(b->u2, (4.0f + 6) / 64);  // height across when rotated
    EXPECT_FLOAT_EQ(b->v2, (2.0f + 10) / 32);
    skAtlasRegion* c = b->next;
    // The call gave a page size of 16 by 16, which replaces the texture's: u is 8/16 and v2 is (8
    // + 8)/16. Over the texture's own width u would be 8/64.
    EXPECT_FLOAT_EQ(c->u, 0.5f);  // over the page size given
    EXPECT_FLOAT_EQ(c->v2, 1.0f);
    EXPECT_NE(c->texture, nullptr);
}

// --- skeleton data -------------------------------------------------------------------------

TEST_F(SkeletonTest, DataLoadsAndAnswersNameQueries) {
    // select("#") counts returned values, which tells a call that returns nothing from one that
    // returns nil. The script keeps each answer in a global because later loads change the same
    // data object, and the checks below run after all of it.
    Expect(R"(
        data = RUDOSpineSkeletonData.new()
        before = select("#", data:getBoneNames())
        ok = data:load(DIR .. "rig.json", DIR .. "rig.atlas")
        bones = data:getBoneNames()
        slots = data:getSlotNames()
        skins = data:getSkinNames()
        events = data:getEventNames()
        anims = data:getAnimationNames()
        swing = data:getAnimationDuration("swing")
        none = select("#", data:getAnimationDuration("nope"))
        fromString = data:loadFromString("{}", "")
        still = data:getAnimationDuration("walk")
        -- A second load replaces the data; skeletons built from the first keep theirs.
        first = RUDOSpineSkeletonSimple.new()
        first:load(data)
        again = data:load(DIR .. "rig.json", DIR .. "rig.atlas")
        firstRot = first:getBoneRot("hip")
    )");
    // The prop was loaded from the first data and asked for its bone after the data object had
    // been loaded again; the setup rotation of 30 shows that its skeleton still has valid data
    // behind it.
    EXPECT_TRUE(Bool("return again == true and firstRot == 30"));
    EXPECT_EQ(Number("return before"), 0);
    EXPECT_TRUE(Bool("return ok"));
    // The name tables map each name to its index counted from 0, as in the runtime, not from 1 as
    // in Lua.
    EXPECT_TRUE(Bool("return bones.root == 0 and bones.hip == 1 and bones.aim == 8"));
    EXPECT_TRUE(Bool("return slots.body == 0 and slots.extra == 4"));
    EXPECT_TRUE(Bool("return skins.default ~= nil and skins.alt ~= nil"));
    EXPECT_TRUE(Bool("return events.step ~= nil and events.hit ~= nil"));
    EXPECT_TRUE(Bool("return anims.swing ~= nil and anims.walk ~= nil"));
    EXPECT_EQ(Number("return swing"), 1.0);
    EXPECT_EQ(Number("return none"), 0);
    // A load that fails must not disturb what is there: after the refused string, "walk" still
    // answers with its duration of 2.
    EXPECT_TRUE(Bool("return fromString == false and still == 2"));
    EXPECT_NE(Global<RUDOSpineSkeletonData>("data")->FindAnimation("walk"), nullptr);
    EXPECT_EQ(Global<RUDOSpineSkeletonData>("data")->FindAnimation("run"), nullptr);
}

// A skeleton or atlas that cannot be used gives the reader's text after
// "ERR:" and no data; props built from no data are not loaded.
TEST_F(SkeletonTest, BrokenFilesGiveTheReadersTextAndNoData) {
    jbtest::TempDir dir;
    jbtest::WriteFileText(dir.file("bad.json"), "{\"bones\": [");
    // The JSON itself is well formed here. The failure comes from attachment "q", for which
    // rig.atlas has no region.
    jbtest::WriteFileText(dir.file("missing.json"),
                          R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","attachment":"q"}],)"
                          R"("skins":{"default":{"s":{"q":{}}}}})");
    jbtest::WriteFileText(dir.file("bad.atlas"), "size: 1\n");
    lua_pushstring(L, (dir.path() + "/").c_str());
    lua_setglobal(L, "TMP");
    // Each case pairs one broken or absent file with a good partner, so the message can come from
    // that one file only. The files none.json and no.atlas are never written, which covers the
    // failure to open.
    const struct {
        const char* call;
        const char* printed;
    } cases[] = {
        {"data:load(TMP .. 'bad.json', DIR .. 'rig.atlas')", "ERR:Invalid skeleton JSON: "},
        {"data:load(TMP .. 'missing.json', DIR .. 'rig.atlas')", "ERR:Region not found: q\n"},
        {"data:load(TMP .. 'none.json', DIR .. 'rig.atlas')", "ERR:Unable to read skeleton file: "},
        {"data:load(DIR .. 'rig.json', TMP .. 'bad.atlas')", "bad.atlas, line 1: \"size\" before any page\n"},
        {"data:load(DIR .. 'rig.json', TMP .. 'no.atlas')", "ERR:Unable to read atlas file: "},
    };
    for (const auto& c : cases) {
        // New objects for each case keep a result of an earlier load from hiding a failure in this
        // one.
        Expect("data = RUDOSpineSkeletonData.new(); prop = RUDOSpineSkeletonSimple.new()");
        testing::internal::CaptureStdout();
        // The prop load follows in the same script to show that data left empty by a failed load
        // is turned down by the prop as well, with no value returned.
        const std::string code = std::string("result = ") + c.call + "; loaded = prop:load(data)";
        Expect(code.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        // The expected text is searched for within the output, since some messages go on with a
        // path or a position that depends on the temporary directory.
        EXPECT_NE(out.find(c.printed), std::string::npos) << c.call << " printed " << out;
        EXPECT_TRUE(Bool("return result == false and loaded == nil")) << c.call;
        EXPECT_EQ(Global<RUDOSpineSkeletonData>("data")->GetData(), nullptr);
        EXPECT_EQ(Global<RUDOSpineSkeletonSimple>("prop")->GetSkeleton(), nullptr);
    }
}

// Hostile skeleton and atlas files (tests/data/hostile, also in the fuzz
// corpora): each load gives false and one "ERR:" line saying what failed and
// where, instead of overflowing a range check, converting an out-of-range
// number or loading a page that cannot be drawn.
TEST_F(SkeletonTest, HostileFilesAreRefusedSayingWhatAndWhere) {
    // Paths are relative to the hostile directory, so "../rig.json" and "../rig.atlas" are the
    // good partners. The numbers sit just past a limit: 2147483646 plus a count of 2 passes the
    // largest int, 2 * 1073741824 is 2147483648, one too many, and 4294967296 is 2^32, which would
    // wrap to 0 in 32 bits.
    const struct {
        const char* json;
        const char* atlas;
        const char* printed;
    } cases[] = {
        // An offset whose sum with the count overflows an int.
        {"ffd_offset.json", "../rig.atlas", "ERR:Value out of range for \"offset\": 2147483646 (0 to 6)\n"},
        {"event_int.json", "../rig.atlas",
         "ERR:Value out of range for \"int\": 4294967296 (-2147483648 to 2147483647)\n"},
        {"event_key_int.json", "../rig.atlas",
         "ERR:Value out of range for \"int\": -1e+308 (-2147483648 to 2147483647)\n"},
        // Twice the hull overflows an int.
        {"hull.json", "../rig.atlas", "ERR:Value out of range for \"hull\": 1073741824 (0 to 3)\n"},
        {"draw_order_offset.json", "../rig.atlas", "ERR:Value out of range for \"offset\": 2147483647 (-2 to 2)\n"},
        // Beyond a float: an infinite angle.
        {"angle_1e39.json", "../rig.atlas", "ERR:Value out of range for \"angle\": 1e+39\n"},
        {"../rig.json", "missing_page.atlas", "missing_page.atlas, line 2: page image "},
        {"../rig.json", "page_size_zero.atlas",
         "page_size_zero.atlas, line 3: page ../rig.png \"size\" 0 is below 1\n"},
        {"../rig.json", "index_oversized.atlas",
         "index_oversized.atlas, line 34: region arm2 \"index\" 99999999999 is out of range"},
        {"../rig.json", "size_oversized.atlas",
         "size_oversized.atlas, line 10: region body \"size\" 4294967296 is out of range"},
    };
    for (const auto& c : cases) {
        Expect("data = RUDOSpineSkeletonData.new()");
        testing::internal::CaptureStdout();
        const std::string code =
            std::string("result = data:load(DIR .. 'hostile/") + c.json + "', DIR .. 'hostile/" + c.atlas + "')";
        Expect(code.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.printed), std::string::npos) << c.json << " " << c.atlas << " printed " << out;
        // If the first and the last place of the mark are the same, it was not printed twice, so
        // one failure does not set off a second report further up.
        EXPECT_EQ(out.find("ERR:"), out.rfind("ERR:")) << "one line: " << out;
        EXPECT_TRUE(Bool("return result == false")) << c.json << " " << c.atlas;
        EXPECT_EQ(Global<RUDOSpineSkeletonData>("data")->GetData(), nullptr);
    }
    // The missing page names the image it looked for.
    testing::internal::CaptureStdout();
    // The global data is the object of the loop's last case. This load is repeated on its own
    // because the loop checks only the start of the message, up to the words before the image
    // path.
    Expect("data:load(DIR .. 'rig.json', DIR .. 'hostile/missing_page.atlas')");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("hostile/nothere.png could not be loaded\n"), std::string::npos) << out;
}

// Angles far beyond a turn (1e30, or a Bezier curve share of 2^32) wrap in
// one step: apply returns, and the bone's rotation is the angle modulo 360
// (the float nearest 1e30 is 1000000015047466219876688855040, which leaves
// 120 over whole turns).
TEST_F(SkeletonTest, HugeAnglesWrapIntoATurn) {
    // Both files share the bone "b" and the animation "a", so one script serves for both and only
    // the expected angle differs.
    const struct {
        const char* file;
        double last;  // the rotation at the last key
    } cases[] = {{"rotate_1e30.json", 120}, {"curve_huge.json", 90}};
    for (const auto& c : cases) {
        // The pose at the last key, time 1, is read before the second apply, which moves the same
        // bone. Time 0.5 falls between the keys, where the interpolation has to cope with the huge
        // values too.
        const std::string code = std::string(R"(
            data = RUDOSpineSkeletonData.new()
            ok = data:load(DIR .. 'hostile/)") +
                                 c.file + R"(', DIR .. 'rig.atlas')
            sk = RUDOSpineSkeletonSimple.new()
            sk:load(data)
            anim = RUDOSpineAnimation.new()
            anim:init(data)
            anim:setSkeleton(sk)
            anim:addTrack():addSpan(0, "a", false)
            anim:apply(1)
            late = sk:getBoneRot("b")
            anim:apply(0.5)
            mid = sk:getBoneRot("b")
        )";
        Expect(code.c_str());
        EXPECT_TRUE(Bool("return ok")) << c.file;
        EXPECT_EQ(Number("return late"), c.last) << c.file;
        // Between the keys the test asks only for an angle within half a turn either way; an
        // infinite or NaN rotation would fail this comparison as well.
        EXPECT_TRUE(Bool("return mid >= -180 and mid <= 180")) << c.file << " " << Number("return mid");
    }
}

// The atlas made by the script has to hold a region for each name the rig asks for; here all four
// share one texture. Passing the data object as the atlas must return nothing, and the data loaded
// before it must still be there for the checks below.
TEST_F(SkeletonTest, LoadWithAtlasFindsScriptRegions) {
    PublishTexture("tex", 64, 64);
    Expect(R"(
        atlas = RUDOSpineAtlas.new()
        for _, n in ipairs({"body", "arm", "skin", "arm2"}) do atlas:addRegion(n, tex, 16, 16, 16, 16) end
        data = RUDOSpineSkeletonData.new()
        ok = data:loadWithAtlas(DIR .. "rig.json", atlas)
        refused = data:loadWithAtlas(DIR .. "rig.json", data)
    )");
    EXPECT_TRUE(Bool("return ok == true and refused == nil"));
    skSkeletonData* d = Global<RUDOSpineSkeletonData>("data")->GetData();
    ASSERT_NE(d, nullptr);
    // Slot 0 is "body". The region reached through its attachment has a texture, which shows that
    // the attachment was tied to the script's region.
    skAttachment* body = skSkin_getAttachment(d->defaultSkin, 0, "body");
    EXPECT_NE(skAttachment_region(body)->texture, nullptr);
}

// --- skeleton props ------------------------------------------------------------------------

TEST_F(SkeletonTest, BoneAndSlotMethodsOnALoadedProp) {
    // The setters change the bone's local values, and the getters read the same ones back, so no
    // pose update is needed between them. The first query comes before the load and must return no
    // value; the root, having no parent, must do the same.
    Expect(R"(
        data = loadRig()
        prop = RUDOSpineSkeletonSimple.new()
        early = select("#", prop:getBoneRot("hip"))
        loaded = prop:load(data)
        rot = prop:getBoneRot("hip")
        x, y = prop:getBoneLoc("hip")
        sx, sy = prop:getBoneScl("hip")
        len = prop:getBoneLength("upper")
        parent = prop:getBoneParentName("lower")
        rootParent = select("#", prop:getBoneParentName("root"))
        slotBone = prop:getSlotBoneName("arm")
        unknown = select("#", prop:getBoneRot("nope"))
        prop:setBoneRot("hip", 12)
        prop:setBoneLoc("hip", 1, 2)
        prop:setBoneScl("hip", 3, 4)
        rot2 = prop:getBoneRot("hip")
        x2, y2 = prop:getBoneLoc("hip")
        sx2, sy2 = prop:getBoneScl("hip")
        prop:setBonesToSetupPose()
        rot3 = prop:getBoneRot("hip")
        held = prop:getSkeletonData() == data
    )");
    EXPECT_EQ(Number("return early"), 0);
    EXPECT_TRUE(Bool("return loaded == true and held"));
    EXPECT_TRUE(Bool("return rot == 30 and x == 10 and y == 20 and math.abs(sx - 1.5) < 1e-6"));
    EXPECT_TRUE(Bool("return len == 30 and parent == 'upper' and rootParent == 0 and slotBone == 'lower'"));
    EXPECT_EQ(Number("return unknown"), 0);
    // The values set by the script come back exactly, and the return to the setup pose undoes the
    // rotation of 12 and gives 30 again.
    EXPECT_TRUE(Bool("return rot2 == 12 and x2 == 1 and y2 == 2 and sx2 == 3 and sy2 == 4 and rot3 == 30"));
}

TEST_F(SkeletonTest, AttachmentsAndSkinsThroughTheProp) {
    Expect(R"(
        data = loadRig()
        prop = RUDOSpineSkeletonSimple.new()
        prop:load(data)
    )");
    // These pointers lead into the prop's runtime skeleton, so they may be used only until the
    // unload at the end of the test. The setup attachment is remembered to compare the later
    // states by identity.
    skSkeleton* sk = Global<RUDOSpineSkeletonSimple>("prop")->GetSkeleton();
    skSlot* body = skSkeleton_findSlot(sk, "body");
    skAttachment* setup = body->attachment;
    // The second argument has three meanings: nil leaves the slot alone, false empties it, and a
    // name looks the attachment up.
    Expect("prop:setAttachment('body', nil)");
    EXPECT_EQ(body->attachment, setup);
    Expect("prop:setAttachment('body', false)");
    EXPECT_EQ(body->attachment, nullptr);
    Expect("prop:setAttachment('body', 'body')");
    EXPECT_EQ(body->attachment, setup);
    // The slot holds its attachment from the default skin at this point. The other skin has its
    // own for the same slot, so the pointer must change.
    Expect("prop:setSkin('alt')");
    EXPECT_NE(body->attachment, setup);
    Expect("prop:setSkin(nil)");
    EXPECT_EQ(sk->skin, nullptr);
    EXPECT_EQ(body->attachment, setup);  // slots back to the setup pose
    Expect("prop:unload()");
    EXPECT_EQ(Global<RUDOSpineSkeletonSimple>("prop")->GetSkeleton(), nullptr);
    EXPECT_TRUE(Bool("return prop:getSkeletonData() == nil"));
}

TEST_F(SkeletonTest, SimpleSkeletonIsNeverCulled) {
    // The prop has no skeleton loaded: the bounds are global even then, and do not depend on a
    // pose.
    RUDOSpineSkeletonSimple prop;
    EXPECT_EQ(prop.GetModelBounds().mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
}

// --- slot props ----------------------------------------------------------------------------

class SlotPropTest : public SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        // The second argument of load is the depth step between slots. getSlotProps returns the
        // props as separate values, which the braces gather into a table; that table also keeps
        // them alive for the tests.
        Expect(R"(
            data = loadRig()
            sk = RUDOSpineSkeleton.new()
            sk:load(data, 0.01)
            props = { sk:getSlotProps() }
        )");
        skeleton = Global<RUDOSpineSkeleton>("sk");
    }
    // Takes the slot index from 0 and adds 1 for the Lua table. Both pushed values are popped
    // again, so the stack stays level over repeated calls. The pointer returned is not counted: it
    // stays good while the script still refers to the prop, through the props table for instance.
    RUDOSpineSlot* Prop(int i) {
        lua_getglobal(L, "props");
        lua_rawgeti(L, -1, i + 1);
        RUDOSpineSlot* p = RUDOLuaState(L).GetLuaObject<RUDOSpineSlot>(-1, false);
        lua_pop(L, 2);
        return p;
    }
    RUDOSpineSkeleton* skeleton = nullptr;
};

TEST_F(SlotPropTest, OnePropPerSlotInSlotOrderWithPriorityAndDepth) {
    EXPECT_EQ(Number("return #props"), 5);
    EXPECT_TRUE(Bool("return sk:findSlotProp('skin') == props[3] and sk:requestBoneHandle('skin') == props[3]"));
    EXPECT_EQ(Number("return select('#', sk:findSlotProp('nope'))"), 0);
    // Priority and depth both rise with the slot index, so the props keep the skeleton's draw
    // order whichever of the two is used to sort. With a step of 0.01 the last of the five, index
    // 4, lies at 0.04.
    for (int i = 0; i < 5; ++i) {
        RUDOSpineSlot* p = Prop(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetPriority(), i);
        EXPECT_FLOAT_EQ(p->GetLoc().z, 0.01f * i);
        EXPECT_EQ(p->GetSlot(), skeleton->GetSkeleton()->slots[i]);
    }
    EXPECT_TRUE(Bool("return props[2]:getName() == 'arm' and props[2]:getBoneName() == 'lower'"));
    EXPECT_TRUE(Bool("return props[2]:getBoneParentName() == 'upper'"));
    // The slot "skin" hangs on the root bone, so there is no parent name to return.
    EXPECT_EQ(Number("return select('#', props[3]:getBoneParentName())"), 0);  // root
}

TEST_F(SlotPropTest, BoneHandlesDriveTheFlaggedPartsAndReceiveTheRest) {
    // The slot "extra" sits on the bone "leaf". Flag 2: the transform's
    // rotation becomes the bone's local rotation at the next pose; its
    // location and scale receive the bone's world values of the update before.
    Expect(R"(
        t = RUDOTransform.new()
        t:setLoc(-1, -2, 9)
        t:setRot(0, 0, 70)
        t:setScl(5, 5, 5)
        assert(sk:requestBoneHandle('extra', t, 2) == props[5])
        wx, wy = props[5]:getBoneWorldLoc()
        sx, sy = props[5]:getBoneWorldScl()
        sk:updateSpine()
    )");
    EXPECT_EQ(skeleton->GetBoneHandleCount(), 1u);
    EXPECT_EQ(Number("return props[5]:getBoneRot()"), 70);
    // Location and scale were received, but in x and y alone: z keeps the script's 9 and the z
    // scale its 5. The rotation, which the transform drives, stays at 70.
    EXPECT_TRUE(Bool(R"(
        local x, y, z = t:getLoc()
        local a, b, c = t:getScl()
        return x == wx and y == wy and z == 9 and a == sx and b == sy and c == 5 and t:getRotZ() == 70
    )"));
    // After a second pose the rotation reached the world: the bone's world
    // rotation is its parent's plus 70 (no scale in this branch of the rig).
    Expect("sk:updateSpine()");
    const skBone* leaf = skSkeleton_findBone(skeleton->GetSkeleton(), "leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_NEAR(leaf->worldRotation, leaf->parent->worldRotation + 70.0f, 1e-3f);
    // Flags 1 and 4: location and scale from the transform; the rotation is
    // received again (the bone's world rotation); asking again replaces the flags.
    Expect(R"(
        t:setLoc(3, 4, 0)
        t:setScl(2, 0.5, 1)
        sk:requestBoneHandle('extra', t, 5)
        sk:updateSpine()
    )");
    // The slot already had a handle, so the second request changed it instead of adding one. Flags
    // 5 are 1 + 4, which leaves out the rotation's 2.
    EXPECT_EQ(skeleton->GetBoneHandleCount(), 1u);
    EXPECT_TRUE(Bool(R"(
        local x, y = props[5]:getBoneLoc()
        local a, b = props[5]:getBoneScl()
        return x == 3 and y == 4 and a == 2 and b == 0.5
    )"));
    EXPECT_NEAR(Number("return t:getRotZ()"), leaf->worldRotation, 1e-4);
    // All three flags: the transform only drives; it is not written.
    Expect(R"(
        t:setRot(0, 0, 11)
        sk:requestBoneHandle('extra', t, 7)
        sk:updateSpine()
    )");
    // With flags 7 nothing is left to receive: the location is still the 3 and 4 set earlier, and
    // the rotation is the 11 just given.
    EXPECT_TRUE(Bool("local x, y = t:getLoc() return x == 3 and y == 4 and t:getRotZ() == 11"));
    EXPECT_EQ(Number("return props[5]:getBoneRot()"), 11);
    // No handle without a transform or for an unknown slot; unload releases them.
    Expect("u = RUDOTransform.new() assert(sk:requestBoneHandle('nope', u, 1) == nil) sk:requestBoneHandle('arm')");
    // Neither call added a handle: the first names an unknown slot, the second gives no transform.
    // The one for "extra" is still there.
    EXPECT_EQ(skeleton->GetBoneHandleCount(), 1u);
    Expect("sk:unload() collectgarbage()");
    EXPECT_EQ(skeleton->GetBoneHandleCount(), 0u);
    EXPECT_TRUE(Bool("return t:getRotZ() == 11"));  // the script's transform lives on
}

TEST_F(SlotPropTest, PropsFollowBonesAndSlotColours) {
    // The slot "body" sits on the bone "hip", so its prop must carry that bone's world values.
    const skBone* hip = skSkeleton_findBone(skeleton->GetSkeleton(), "hip");
    RUDOSpineSlot* body = Prop(0);
    EXPECT_FLOAT_EQ(body->GetLoc().x, hip->worldX);
    EXPECT_FLOAT_EQ(body->GetLoc().y, hip->worldY);
    EXPECT_FLOAT_EQ(body->GetRot().z, hip->worldRotation);
    EXPECT_FLOAT_EQ(body->GetScl().x, hip->worldScaleX);
    EXPECT_FLOAT_EQ(Prop(2)->mB, 128.0f / 255);  // the skin slot's colour
    // These are also the hip's setup values: location 10 and 20, rotation 30, scale 1.5 by 0.8.
    // The script reads the bone here, not the prop's own transform.
    EXPECT_TRUE(Bool(R"(
        local x, y = props[1]:getBoneWorldLoc()
        local r = props[1]:getBoneWorldRot()
        local sx, sy = props[1]:getBoneWorldScl()
        return x == 10 and y == 20 and r == 30 and math.abs(sx - 1.5) < 1e-6 and math.abs(sy - 0.8) < 1e-6)"));
    // Blend modes go to each prop's first material: additive, multiply, screen.
    const uint32_t src[5] = {JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_DST_COLOR,
                             JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_SRC_ALPHA};
    // The two tables are read in pairs by slot index: 0 and 4 blend normally, 1 adds, 2 multiplies
    // and 3 screens. For multiply the source is scaled by the destination colour and the
    // destination by zero, which leaves the plain product.
    const uint32_t dst[5] = {JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO,
                             JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA};
    for (int i = 0; i < 5; ++i) {
        const RUDOBlendMode& mode = Prop(i)->AffirmMaterialBatch()->GetMaterial(0)->mBlendMode;
        EXPECT_EQ(mode.mSourceFactor, src[i]) << i;
        EXPECT_EQ(mode.mDestFactor, dst[i]) << i;
    }
}

TEST_F(SlotPropTest, LocksKeepWhatTheAnimationWouldChange) {
    // lockTransform takes location, rotation and scale in that order, so for the first prop only
    // the rotation is left to the animation. The second prop locks just its attachment. The locks
    // are set before the first apply, while both still have their setup values.
    Expect(R"(
        anim = RUDOSpineAnimation.new()
        anim:init(data)
        anim:setSkeleton(sk)
        track = anim:addTrack()
        track:addSpan(0, "swing", false)
        props[1]:lockColor(true)
        props[1]:lockTransform(true, false, true)
        props[2]:lockAttachment()
        anim:apply(0.9)
    )");
    const skSkeleton* sk = skeleton->GetSkeleton();
    RUDOSpineSlot* body = Prop(0);
    EXPECT_FLOAT_EQ(body->mR, 1.0f);         // prop colour kept
    EXPECT_FLOAT_EQ(sk->slots[0]->r, 1.0f);  // and the slot's
    // The transform locks do not show in the runtime slot's word, which knows only colour and
    // attachment; they hold back the copy into the prop.
    EXPECT_EQ(sk->slots[0]->lock, SK_LOCK_COLOR);
    EXPECT_FLOAT_EQ(body->GetLoc().x, 10.0f);                              // location kept
    EXPECT_FLOAT_EQ(body->GetScl().x, 1.5f);                               // scale kept
    EXPECT_FLOAT_EQ(body->GetRot().z, sk->slots[0]->bone->worldRotation);  // rotation follows
    // The rotation has left its setup value of 30, so the animation did move the bone and the kept
    // location and scale are the locks' doing.
    EXPECT_NE(body->GetRot().z, 30.0f);
    EXPECT_STREQ(sk->slots[1]->attachment->name, "armmesh");
    // The same time is applied again, so the changes that follow come from the released locks and
    // not from another point of the animation.
    Expect("props[1]:lockColor(false); props[2]:lockAttachment(false); anim:apply(0.9)");
    EXPECT_EQ(sk->slots[0]->lock, 0u);
    EXPECT_LT(body->mR, 0.5f);
    EXPECT_STREQ(sk->slots[1]->attachment->name, "armlink");
}

TEST_F(SlotPropTest, PropsTakeTheSkeletonsLinks) {
    Expect("partition = RUDOPartition.new(); sk:setPartition(partition); sk:setVisible(false); sk:setLoc(100, 0)");
    // The links are set on the skeleton alone; its node update is what hands them on to the slot
    // props, so one has to be scheduled and run before the checks.
    skeleton->ScheduleUpdate();
    UpdateNodes();
    RUDOPartition* partition = Global<RUDOPartition>("partition");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Prop(i)->GetPartition(), partition) << i;
        EXPECT_FALSE(Prop(i)->IsVisible()) << i;
    }
    // World matrix: the skeleton's times the prop's own.
    EXPECT_FLOAT_EQ(Prop(0)->GetLocalToWorldMtx().m[9], 110.0f);
}

TEST_F(SlotPropTest, BoundsFollowTheAttachmentAndUnloadDetaches) {
    EXPECT_EQ(Prop(0)->GetModelBounds().mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
    Expect("sk:setAttachment('body', false)");
    EXPECT_EQ(Prop(0)->GetModelBounds().mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_EMPTY));
    // The global "kept" holds on to the second prop while the table is dropped, so a detached prop
    // can be examined afterwards. Prop() cannot be used from here on, as its table is gone.
    Expect("kept = props[2]; sk:unload(); props = nil");
    EXPECT_EQ(Number("return select('#', kept:getName())"), 0);
    EXPECT_EQ(Number("return select('#', sk:getSlotProps())"), 0);
    EXPECT_EQ(Global<RUDOSpineSlot>("kept")->GetSlot(), nullptr);
    EXPECT_EQ(Global<RUDOSpineSlot>("kept")->GetModelBounds().mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_EMPTY));
    // A second load replaces the first's props (the first skeleton is given back).
    Expect("sk:load(data); sk:load(data); n = select('#', sk:getSlotProps())");
    // Five, not ten: the props of the earlier load are not added to those of the later one.
    EXPECT_EQ(Number("return n"), 5);
    // A slot prop that was never bound answers like a detached one, with no value.
    EXPECT_EQ(Number("return select('#', RUDOSpineSlot.new():getName())"), 0);
}

// --- drawing geometry ----------------------------------------------------------------------

// A mesh of more vertices than drawing's fixed scratch holds is computed
// whole, not written past the buffer.
TEST(SkeletonGeometry, MeshOverAHundredVerticesDoesNotOverflow) {
    // Vertex i lies at (i, i % 7), which gives each index a known place. The uvs are all zero
    // since the test does not look at them. Triangles run over three neighbouring vertices and
    // stop at i = 147, where i + 2 is the last vertex, 149.
    std::string vertices, uvs, triangles;
    const int n = 150;
    for (int i = 0; i < n; ++i) {
        vertices += (i ? "," : "") + std::to_string(i) + "," + std::to_string(i % 7);
        uvs += std::string(i ? "," : "") + "0,0";
        if (i + 2 < n)
            triangles += (i ? "," : "") + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2);
    }
    const std::string json = R"({"bones":[{"name":"b","x":5}],"slots":[{"name":"s","bone":"b","attachment":"m"}],)"
                             R"("skins":{"default":{"s":{"m":{"type":"mesh","path":"r","vertices":[)" +
                             vertices + "],\"uvs\":[" + uvs + "],\"triangles\":[" + triangles + "]}}}}}";
    // One region named "r" is enough for the reader to resolve the mesh's path; it has no page and
    // no texture, as only geometry is computed.
    skAtlas* atlas = skAtlas_create();
    atlas->regions = skAtlasRegion_create();
    atlas->regions->name = sk_strdup("r", __FILE__, __LINE__);
    skSkeletonJson* reader = skSkeletonJson_create(atlas);
    skSkeletonData* data = skSkeletonJson_readSkeletonData(reader, json.c_str());
    ASSERT_NE(data, nullptr) << reader->error;
    skSkeleton* sk = skSkeleton_create(data);
    RUDOSpineSlotGeometry g;
    ASSERT_TRUE(RUDOSpineComputeSlotGeometry(sk->slots[0], false, &g));
    EXPECT_EQ(g.vertexCount, n);
    // A strip over 150 vertices has 148 triangles, hence 444 indices.
    EXPECT_EQ(g.indexCount, 3 * (n - 2));
    // The last vertex starts at float 298, as each takes two. Its x is 149 plus the bone's 5, so
    // 154, and its y is 149 % 7, which is 2. Checking the far end shows that the mesh was computed
    // to its last vertex.
    EXPECT_FLOAT_EQ(g.world[2 * (n - 1)], 5.0f + (n - 1));
    EXPECT_FLOAT_EQ(g.world[2 * (n - 1) + 1], static_cast<float>((n - 1) % 7));
    // The skeleton goes before the data it was created from, and the data before the atlas whose
    // region its attachment refers to.
    skSkeleton_dispose(sk);
    skSkeletonData_dispose(data);
    skSkeletonJson_dispose(reader);
    skAtlas_dispose(atlas);
}

// --- mix table -----------------------------------------------------------------------------

TEST_F(SkeletonTest, MixTablePairs) {
    // A pair has a direction: setting "a" to "b" says nothing about "b" to "a". Setting it again
    // replaces the value. Names are matched with their case, so "Walk" does not answer for "walk".
    Expect(R"(
        mt = RUDOSpineAnimationMixTable.new()
        unset = select("#", mt:getMix("a", "b"))
        mt:setMix("a", "b", 0.5, 2)
        ab1, ab2 = mt:getMix("a", "b")
        ba = select("#", mt:getMix("b", "a"))
        mt:setMix("a", "b", 0.25, 0)
        ab3 = mt:getMix("a", "b")
        mt:setMix("x->y", "z", 1, 0)
        shared = mt:getMix("x", "y->z")
        mt:setMix("", "", 3, 0)
        empty = mt:getMix("", "")
        mt:setMix("Walk", "run", 4, 0)
        case = select("#", mt:getMix("walk", "run"))
    )");
    EXPECT_EQ(Number("return unset"), 0);
    EXPECT_TRUE(Bool("return ab1 == 0.5 and ab2 == 2 and ba == 0 and ab3 == 0.25"));
    // The two names form one key with "->" between them, so "x->y" with "z" and "x" with "y->z"
    // both give "x->y->z" and share an entry.
    EXPECT_TRUE(Bool("return shared == 1 and empty == 3 and case == 0"));
}

// --- animation -----------------------------------------------------------------------------

class AnimationTest : public SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        // The listener writes each event as name, integer, float and string, so "step:0:2.5:left"
        // carries the integer 0, the float 2.5 and the string "left". An event without a string
        // shows "nil" there.
        Expect(R"(
            data = loadRig()
            sk = RUDOSpineSkeletonSimple.new()
            sk:load(data)
            anim = RUDOSpineAnimation.new()
            anim:init(data)
            anim:setSkeleton(sk)
            fired = {}
            anim:setListener(RUDOSpineAnimation.EVENT_SPINE_ANIMATION_EVENT, function(a, t, name, i, f, s)
                fired[#fired + 1] = string.format("%s:%d:%g:%s", name, i, f, tostring(s))
            end)
        )");
        anim = Global<RUDOSpineAnimation>("anim");
        // Holding the runtime skeleton lets a test put it back to the setup pose directly. Both
        // pointers depend on the script's globals "anim" and "sk" staying in place.
        sk = Global<RUDOSpineSkeletonSimple>("sk")->GetSkeleton();
    }
    // Returns the events since the last call and starts a new list. The listener looks up the
    // global at each event, so it writes into the new table without being set again.
    std::string Fired() { return String("local s = table.concat(fired, ' '); fired = {}; return s"); }
    // This is the bone's local rotation: the setup value of 30 plus what the animations add.
    float HipRotation() { return skSkeleton_findBone(sk, "hip")->rotation; }
    RUDOSpineAnimation* anim = nullptr;
    skSkeleton* sk = nullptr;
};

TEST_F(AnimationTest, SpansLengthsAndMissingAnimations) {
    // The arguments of addSpan are start, name, looping, offset and length. The names "missing"
    // and "nodata" count returned values: an unknown animation and an owner without skeleton data
    // must both give none.
    Expect(R"(
        track = anim:addTrack()
        a = track:addSpan(0, "walk", false, 0.5)
        b = track:addSpan(1, "walk", false, 0, 0.75)
        missing = select("#", track:addSpan(0, "run", false))
        other = RUDOSpineAnimation.new():addTrack()
        nodata = select("#", other:addSpan(0, "walk", false))
        tracks = select("#", anim:getTracks())
    )");
    // "walk" lasts 2, so an offset of 0.5 leaves 1.5 when no length is given. The second span
    // states its length of 0.75, which is taken as it is.
    EXPECT_EQ(Number("return a:getDuration()"), 1.5);
    EXPECT_EQ(Number("return b:getDuration()"), 0.75);
    EXPECT_TRUE(Bool("return missing == 0 and nodata == 0 and tracks == 1"));
    // The first track belongs to another animation; asking this one to remove it must do no harm.
    // Removing its own track then leaves none.
    Expect("anim:removeTrack(other); anim:removeTrack(track)");
    EXPECT_EQ(Number("return select('#', anim:getTracks())"), 0);
    // A track outlives the animation that made it: it has no owner any more.
    Expect(R"(
        local a = RUDOSpineAnimation.new()
        a:init(data)
        orphan = a:addTrack()
        a = nil
        other = nil
        collectgarbage(); collectgarbage()
        orphaned = select("#", orphan:addSpan(0, "walk", false))
    )");
    EXPECT_EQ(Number("return orphaned"), 0);
}

TEST_F(AnimationTest, MixTableGivesTheEarlierSpanItsMixDuration) {
    // When a span is added after another, the table is asked for the pair of their names, and the
    // result goes to the earlier span, the one that has to fade.
    Expect(R"(
        mt = RUDOSpineAnimationMixTable.new()
        mt:setMix("swing", "walk", 0.4)
        anim:setMixTable(mt)
        track = anim:addTrack()
        s1 = track:addSpan(0, "swing", false)
        s2 = track:addSpan(0.5, "walk", false)
        s3 = track:addSpan(2, "swing", false)
    )");
    auto* track = Global<RUDOSpineAnimationTrack>("track");
    ASSERT_EQ(track->mSpans.Size(), 3u);
    EXPECT_FLOAT_EQ(track->mSpans[0]->mMixDuration, 0.4f);
    EXPECT_FLOAT_EQ(track->mSpans[1]->mMixDuration, 0.0f);  // walk -> swing is not in the table
    // The span starts at 0.5 and "walk" lasts 2, so it ends at 2.5. That is later than the start
    // of the third span at 2, and the end is not cut back to it.
    EXPECT_FLOAT_EQ(track->mSpans[1]->mEnd, 2.5f);
}

// The weights: the oldest active span at full weight, a later span that has
// ended fading out over its mix; the pose against a mix made by hand
// through the runtime.
TEST_F(AnimationTest, FadingSpanIsMixedOverTheOlderOne) {
    // The base span is active throughout. The swing ends at 0.5 and fades over the next 0.5, so
    // its weight is 1 - (time - 0.5) / 0.5: at 0.6 it is 0.8, at 0.9 it is 0.2 and at 1.0 it is 0.
    Expect(R"(
        track = anim:addTrack()
        base = track:addSpan(0, "walk", true, 0, 10)
        over = track:addSpan(0, "swing", false, 0, 0.5)
        over:setMixDuration(0.5)
    )");
    skSkeletonData* data = Global<RUDOSpineSkeletonData>("data")->GetData();
    skSkeleton* reference = skSkeleton_create(data);
    const struct {
        float time;
        float weight;  // of the swing span
    } cases[] = {{0.25f, 1.0f}, {0.6f, 0.8f}, {0.9f, 0.2f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        Expect(("anim:apply(" + std::to_string(c.time) + ")").c_str());
        skSkeleton_setToSetupPose(reference);
        // The skeleton prop was not reset between calls: replay the same history.
        skSkeleton_setToSetupPose(sk);
        // Mixing starts from the pose the skeleton is in, so this second apply runs from the setup
        // pose, as the reference does. The result of the first one has been reset and is not
        // compared.
        Expect(("anim:apply(" + std::to_string(c.time) + ")").c_str());
        skAnimation_apply(skSkeletonData_findAnimation(data, "walk"), reference, -1, c.time, 1, nullptr, nullptr, 0);
        // At full weight the reference is applied outright; below that it is mixed over the walk
        // pose set just before, so the order of these two steps matters. The swing is replayed at
        // the uncut time, without looping.
        if (c.weight >= 0.99f)
            skAnimation_apply(skSkeletonData_findAnimation(data, "swing"), reference, -1, c.time, 0, nullptr, nullptr,
                              0);
        else
            skAnimation_mix(skSkeletonData_findAnimation(data, "swing"), reference, -1, c.time, 0, nullptr, nullptr, 0,
                            c.weight);
        EXPECT_NEAR(HipRotation(), skSkeleton_findBone(reference, "hip")->rotation, 1e-3) << c.time;
    }
    // After end + mix the span is no longer applied: walk alone.
    skSkeleton_setToSetupPose(sk);
    // The swing is over at 0.5 + 0.5 = 1.0, so at 1.2 only the walk may show.
    Expect("anim:apply(1.2)");
    skSkeleton_setToSetupPose(reference);
    skAnimation_apply(skSkeletonData_findAnimation(data, "walk"), reference, -1, 1.2f, 1, nullptr, nullptr, 0);
    EXPECT_NEAR(HipRotation(), skSkeleton_findBone(reference, "hip")->rotation, 1e-3);
    // The reference was created by this test and has to be released here; the data belongs to the
    // script's object.
    skSkeleton_dispose(reference);
}

TEST_F(AnimationTest, BlendFactorAndReversedSpans) {
    Expect(R"(
        track = anim:addTrack()
        span = track:addSpan(0, "walk", false, 0, -1, true)
        anim:apply(0)
    )");
    // Played backwards, time 0 shows the end of "walk", where the hip is turned 50 beyond its
    // setup rotation of 30.
    EXPECT_NEAR(HipRotation(), 30 + 50, 1e-3);  // reversed: the last pose first
    // Without this reset the hip would still be at 80, and going half way from there to 80 would
    // not show the factor at all. From the setup pose it is 30 + 0.5 * 50, so 55.
    skSkeleton_setToSetupPose(sk);
    Expect("anim:setBlending(0.5); anim:apply(0)");
    EXPECT_NEAR(HipRotation(), 30 + 25, 1e-3);  // half way from setup
}

TEST_F(AnimationTest, EventsReportedInOrderWithTheFirstOfEachApplication) {
    Expect(R"(
        track = anim:addTrack()
        track:addSpan(0, "swing", true, 0, 3)
        anim:apply(0.2)
    )");
    EXPECT_EQ(Fired(), "");  // "apply" raises no events
    // The two-time form raises the events between the previous and the new time. The script's
    // apply just before had only one time and stayed silent.
    anim->Apply(0.0f, 0.2f);
    EXPECT_EQ(Fired(), "step:0:0:nil");  // two fired; the first reported
    anim->Apply(0.2f, 0.75f);
    EXPECT_EQ(Fired(), "step:0:2.5:left");
    // The swing lasts 1 and loops, so 1.15 is 0.15 into the second round. The step at the start of
    // the animation is met again and reported as in the first round.
    anim->Apply(0.75f, 1.15f);  // across the loop
    EXPECT_EQ(Fired(), "step:0:0:nil");
    // The timer's own updates: previous time 0 at the start.
    Expect("anim:setSpan(3)");
    // The timer takes its window from mPreviousTime, so it is put back to the start. The first
    // update reaches 0.05, before the step; the second adds 0.1 and passes it.
    anim->mPreviousTime = 0;
    anim->OnUpdate(0.05);
    EXPECT_EQ(Fired(), "");
    anim->OnUpdate(0.1);
    EXPECT_EQ(Fired(), "step:0:0:nil");
}

TEST_F(AnimationTest, SpanIsAppliedOnceMoreInTheStepItsMixEnds) {
    Expect(R"(
        track = anim:addTrack()
        span = track:addSpan(0, "swing", false, 0, 0.5)
        span:setMixDuration(0.1)
    )");
    // End 0.5 plus mix 0.1 is 0.6, and that time itself still counts as active. The list is empty
    // because the swing has no event between 0.3 and 0.6.
    anim->Apply(0.3f, 0.6f);  // at end + mix: still active (the first, so at full weight)
    EXPECT_EQ(Fired(), "");
    anim->Apply(0.6f, 0.75f);  // its mix ended in this step: applied once more, its event reported
    EXPECT_EQ(Fired(), "step:0:2.5:left");
    // By now the end of the mix lies before the start of the window, so the span is out and can
    // raise nothing more.
    anim->Apply(0.75f, 0.9f);
    EXPECT_EQ(Fired(), "");
}

// More spans active at once than the active list holds: the first eight
// are applied, the rest wait (nothing is written past the list).
TEST_F(AnimationTest, ActiveSpansAreBoundedToEight) {
    Expect(R"(
        track = anim:addTrack()
        for i = 1, 12 do track:addSpan(0, "walk", true, 0, 5) end
        anim:apply(1)
    )");
    // All twelve spans play the same walk at the same time, so mixing one over another does not
    // change the pose: the hip is at 30 plus the walk's 20 at time 1, however many are applied.
    EXPECT_NEAR(HipRotation(), 30 + 20, 1e-3);
}

}  // namespace
