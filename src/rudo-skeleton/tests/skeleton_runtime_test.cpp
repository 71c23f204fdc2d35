// The skeleton runtime against skeleton_oracle.py, an independent numpy
// computation of the same fixture (tests/data/rig.json and rig.atlas):
// world transforms with inherit flags off, an IK pair, a one-bone IK and a
// transform constraint; region, mesh, linked and weighted-mesh vertices;
// animations sampled at chosen times, a mix of two animations, and the
// events fired between two times. Also the readers' failures.
#include <gtest/gtest.h>
#include <jansson.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "skeleton-runtime/SkRuntime.h"
#include "testing/JBTestSupport.h"

namespace {

// The trailing slash lets file names be appended directly.
const std::string kRigDir = JB_TEST_DIR "/data/";

// Reads a whole file into a block from the runtime's own allocator and hands it to the caller. The
// block has one byte more than the file, for a closing zero that the reported length leaves out: a
// 3-byte file takes 4 bytes and reports 3.
char* RuntimeTestRead(const char* path, int* length) {
    FILE* f = fopen(path, "rb");
    // A null result is how the runtime learns that the file can't be read; the
    // "/nonexistent/x.json" case below depends on it for its error text.
    if (!f) return nullptr;
    std::string bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    fclose(f);
    char* out = static_cast<char*>(sk_malloc(bytes.size() + 1, __FILE__, __LINE__));
    memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = 0;
    *length = static_cast<int>(bytes.size());
    return out;
}

// No page texture is made and 1 is returned, with which the fixture's atlas loads, so these tests
// need no graphics context.
int RuntimeTestNoTexture(skAtlasPage*, const char*) { return 1; }
void RuntimeTestNoDispose(skAtlasPage*) {}

// The oracle's answers are computed once for the suite and shared through a static, while atlas,
// data and skeleton are built anew for each test. A test may therefore change its skeleton freely
// but must leave the expected JSON as it is.
class SkeletonRuntimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without numpy the static stays null, which is what RequireOracle looks for. Tests that
        // don't call it need no oracle.
        if (!jbtest::PythonHas("numpy")) return;
        std::string out;
        // The output is parsed only when the script returns 0. Jansson gives null for text it
        // can't parse, so that case ends with no expected values too.
        if (jbtest::RunPython(JB_TEST_DIR "/skeleton_oracle.py", {kRigDir + "rig.json", kRigDir + "rig.atlas"}, &out) ==
            0)
            expected = json_loads(out.c_str(), 0, nullptr);
    }
    static void TearDownTestSuite() {
        // This drops the one reference json_loads returned. The values the tests take out with
        // json_object_get and json_array_get are borrowed from it and must not be released on
        // their own.
        if (expected) json_decref(expected);
        expected = nullptr;
    }
    void SetUp() override {
        // The hooks come first because loading the atlas and the skeleton file goes through them.
        skHook_readFile = RuntimeTestRead;
        skHook_createPageTexture = RuntimeTestNoTexture;
        skHook_disposePageTexture = RuntimeTestNoDispose;
        atlas = skAtlas_createFromFile((kRigDir + "rig.atlas").c_str(), nullptr);
        ASSERT_NE(atlas, nullptr);
        skSkeletonJson* reader = skSkeletonJson_create(atlas);
        data = skSkeletonJson_readSkeletonDataFile(reader, (kRigDir + "rig.json").c_str());
        // The message is read from the reader, so the reader can be disposed only after this
        // assertion.
        ASSERT_NE(data, nullptr) << reader->error;
        skSkeletonJson_dispose(reader);
        skeleton = skSkeleton_create(data);
    }
    void TearDown() override {
        // Disposal runs opposite to creation: the skeleton points into the data (its slots reach
        // their names through it), and the data was read with the atlas, so what is referred to
        // goes last.
        skSkeleton_dispose(skeleton);
        skSkeletonData_dispose(data);
        skAtlas_dispose(atlas);
    }
    void RequireOracle() {
        if (!expected) GTEST_SKIP() << "numpy oracle not available";
    }

    // Every bone's local and world values, slot colours and attachments, the
    // draw order, constraint values and the vertices of the named slots.
    void ExpectPose(json_t* pose, const std::string& where) {
        const char* name;
        json_t* values;
        json_object_foreach(json_object_get(pose, "bones"), name, values) {
            // Bones are looked up by name, so the order in the JSON doesn't matter, and the bones
            // compared are those the oracle lists.
            skBone* b = skSkeleton_findBone(skeleton, name);
            ASSERT_NE(b, nullptr) << name;
            // The order is an agreement with the oracle's arrays: five local values, five world
            // values, then the matrix a, b, c, d. A failure at "value 7" is therefore about
            // worldRotation. A value added here needs its counterpart in the script at the same
            // index.
            const float got[14] = {b->x,           b->y,
                                   b->rotation,    b->scaleX,
                                   b->scaleY,      b->worldX,
                                   b->worldY,      b->worldRotation,
                                   b->worldScaleX, b->worldScaleY,
                                   b->a,           b->b,
                                   b->c,           b->d};
            for (int i = 0; i < 14; ++i)
                EXPECT_NEAR(got[i], json_number_value(json_array_get(values, i)), 2e-3)
                    << where << " bone " << name << " value " << i;
        }
        json_t* slot;
        json_object_foreach(json_object_get(pose, "slots"), name, slot) {
            skSlot* s = skSkeleton_findSlot(skeleton, name);
            ASSERT_NE(s, nullptr);
            const float color[4] = {s->r, s->g, s->b, s->a};
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(color[i], json_number_value(json_array_get(json_object_get(slot, "color"), i)), 1e-4)
                    << where << " slot " << name;
            json_t* att = json_object_get(slot, "attachment");
            // EXPECT_STREQ takes two null pointers as equal and null against a string as
            // different, so an empty slot matches a JSON null without a separate branch.
            EXPECT_STREQ(s->attachment ? s->attachment->name : nullptr,
                         json_is_string(att) ? json_string_value(att) : nullptr)
                << where << " slot " << name;
        }
        json_t* order = json_object_get(pose, "order");
        // Compared by position in drawOrder rather than by slot index, since animations may
        // rearrange it.
        for (int i = 0; i < skeleton->slotsCount; ++i)
            EXPECT_STREQ(skeleton->drawOrder[i]->data->name, json_string_value(json_array_get(order, i))) << where;
        for (int i = 0; i < skeleton->ikConstraintsCount; ++i) {
            json_t* ik = json_array_get(json_object_get(pose, "ik"), i);
            EXPECT_NEAR(skeleton->ikConstraints[i]->mix, json_number_value(json_array_get(ik, 0)), 1e-4) << where;
            // The bend direction is a whole number and must match exactly, unlike the mix, which
            // is the result of interpolation in float.
            EXPECT_EQ(skeleton->ikConstraints[i]->bendDirection, json_number_value(json_array_get(ik, 1))) << where;
        }
        for (int i = 0; i < skeleton->transformConstraintsCount; ++i)
            EXPECT_NEAR(skeleton->transformConstraints[i]->translateMix,
                        json_number_value(json_array_get(json_object_get(pose, "tc"), i)), 1e-4)
                << where;
        json_t* vertices;
        json_object_foreach(json_object_get(pose, "vertices"), name, vertices) {
            skSlot* s = skSkeleton_findSlot(skeleton, name);
            ASSERT_TRUE(s && s->attachment) << name;
            // The length counts floats, not points; the buffer holds x and y one after the other
            // as the JSON array does.
            std::vector<float> got(static_cast<size_t>(skAttachment_worldVerticesLength(s->attachment)));
            // The type tag decides the cast. A region needs just the bone, while both kinds of
            // mesh are given the slot. Another type, such as a bounding box, is a failure here, so
            // the oracle must list vertices for these three types alone.
            switch (s->attachment->type) {
                case SK_ATTACHMENT_REGION:
                    skRegionAttachment_computeWorldVertices(reinterpret_cast<skRegionAttachment*>(s->attachment),
                                                            s->bone, got.data());
                    break;
                case SK_ATTACHMENT_MESH:
                    skMeshAttachment_computeWorldVertices(reinterpret_cast<skMeshAttachment*>(s->attachment), s,
                                                          got.data());
                    break;
                case SK_ATTACHMENT_WEIGHTED_MESH:
                    skWeightedMeshAttachment_computeWorldVertices(
                        reinterpret_cast<skWeightedMeshAttachment*>(s->attachment), s, got.data());
                    break;
                default: FAIL() << name;
            }
            // Jansson reads a missing element as 0, so a short array could pass for vertices near
            // the origin; the sizes are settled before the values are compared.
            ASSERT_EQ(got.size(), json_array_size(vertices)) << where << " " << name;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], json_number_value(json_array_get(vertices, i)), 5e-3)
                    << where << " vertices of " << name << " at " << i;
        }
    }

    static json_t* expected;
    skAtlas* atlas = nullptr;
    skSkeletonData* data = nullptr;
    skSkeleton* skeleton = nullptr;
};

json_t* SkeletonRuntimeTest::expected = nullptr;

TEST_F(SkeletonRuntimeTest, SetupPoseMatchesTheOracle) {
    RequireOracle();
    // The local pose is set before this call and the world values are read after it. ExpectPose
    // doesn't update anything itself, so a test that left this out would compare stale world
    // values.
    skSkeleton_updateWorldTransform(skeleton);
    ExpectPose(json_object_get(expected, "setup"), "setup");
}

TEST_F(SkeletonRuntimeTest, AnimationSampledAtChosenTimesMatchesTheOracle) {
    RequireOracle();
    skAnimation* swing = skSkeletonData_findAnimation(data, "swing");
    ASSERT_NE(swing, nullptr);
    EXPECT_FLOAT_EQ(swing->duration, 1.0f);
    const char* key;
    json_t* pose;
    // The keys of this object are the sample times written as text, turned into numbers with atof
    // below.
    json_object_foreach(json_object_get(expected, "swing"), key, pose) {
        // A new skeleton for each time keeps an attachment, colour or draw order set at one sample
        // from carrying over to the next. The member is reassigned, so TearDown disposes the last
        // one.
        skSkeleton_dispose(skeleton);
        skeleton = skSkeleton_create(data);
        // With no buffer and no counter given, the events passed on the way are not collected; the
        // tests further down look at those.
        skAnimation_apply(swing, skeleton, -1, static_cast<float>(atof(key)), 0, nullptr, nullptr, 0);
        skSkeleton_updateWorldTransform(skeleton);
        ExpectPose(pose, std::string("swing at ") + key);
    }
}

TEST_F(SkeletonRuntimeTest, MixOfTwoAnimationsMatchesTheOracle) {
    RequireOracle();
    // The order matters: swing at 0.4 is applied in full, then walk at 1.2 is mixed with weight
    // 0.3 into the pose swing has left.
    skAnimation_apply(skSkeletonData_findAnimation(data, "swing"), skeleton, -1, 0.4f, 0, nullptr, nullptr, 0);
    skAnimation_mix(skSkeletonData_findAnimation(data, "walk"), skeleton, -1, 1.2f, 0, nullptr, nullptr, 0, 0.3f);
    skSkeleton_updateWorldTransform(skeleton);
    ExpectPose(json_object_get(expected, "mix"), "mix");
}

TEST_F(SkeletonRuntimeTest, WeightedMeshDeformedMatchesTheOracle) {
    RequireOracle();
    skAnimation_apply(skSkeletonData_findAnimation(data, "walk"), skeleton, -1, 2.0f, 0, nullptr, nullptr, 0);
    skSkeleton_updateWorldTransform(skeleton);
    ExpectPose(json_object_get(expected, "walk_end"), "walk end");
}

TEST_F(SkeletonRuntimeTest, EventsFireInOrderBetweenTwoTimes) {
    RequireOracle();
    skAnimation* swing = skSkeletonData_findAnimation(data, "swing");
    json_t* cases = json_object_get(expected, "events");
    // One skeleton serves all the cases, since the event names are compared and not the pose.
    for (size_t i = 0; i < json_array_size(cases); ++i) {
        json_t* c = json_array_get(cases, i);
        // Buffer and counter start afresh in each case, so events of one span can't be counted in
        // the next. The buffer takes eight, which is also the limit passed to the call.
        skEvent* events[8] = {};
        int count = 0;
        const float last = static_cast<float>(json_number_value(json_object_get(c, "last")));
        const float time = static_cast<float>(json_number_value(json_object_get(c, "time")));
        skAnimation_apply(swing, skeleton, last, time, static_cast<int>(json_number_value(json_object_get(c, "loop"))),
                          events, &count, 8);
        json_t* names = json_object_get(c, "names");
        // Asserted so that the loop below reads events and names in step, within the length of
        // both.
        ASSERT_EQ(static_cast<size_t>(count), json_array_size(names)) << "from " << last << " to " << time;
        for (int k = 0; k < count; ++k)
            EXPECT_STREQ(events[k]->data->name, json_string_value(json_array_get(names, k)));
    }
}

TEST_F(SkeletonRuntimeTest, EventValuesComeFromTheKeyOrTheirDefinition) {
    skEvent* events[8] = {};
    int count = 0;
    skAnimation* swing = skSkeletonData_findAnimation(data, "swing");
    // The span from 0 to 0.8 passes three events, with room for eight. They show the three sources
    // of a value: the key itself, the event's definition, and neither.
    skAnimation_apply(swing, skeleton, 0.0f, 0.8f, 0, events, &count, 8);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(events[1]->intValue, 7);  // the key's
    EXPECT_FLOAT_EQ(events[1]->floatValue, 1.5f);
    EXPECT_STREQ(events[1]->stringValue, "ouch");  // the definition's
    EXPECT_FLOAT_EQ(events[2]->floatValue, 2.5f);
    EXPECT_STREQ(events[2]->stringValue, "left");
    // An event with no string in its key or its definition gives null, not an empty string, so
    // code using events must allow for it.
    EXPECT_EQ(events[0]->stringValue, nullptr);
    // A buffer that is full drops the rest of one application's events.
    count = 0;
    // The same span gave 3 events before. With room for 2 the count stops at 2, so the caller gets
    // no sign that a third was left out.
    skAnimation_apply(swing, skeleton, 0.0f, 0.8f, 0, events, &count, 2);
    EXPECT_EQ(count, 2);
}

TEST_F(SkeletonRuntimeTest, AtlasRegionsAndPageFromTheTextFormat) {
    skAtlasPage* page = atlas->pages;
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->name, "rig.png");
    EXPECT_EQ(page->width, 64);
    EXPECT_EQ(page->minFilter, SK_FILTER_LINEAR);
    // The filter is kept as the atlas names it, although OpenGL itself accepts no mipmap filter
    // for magnification.
    EXPECT_EQ(page->magFilter, SK_FILTER_MIPMAP_LINEAR_NEAREST);
    skAtlasRegion* arm = skAtlas_findRegion(atlas, "arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->rotate);
    // Rotated: the region covers height x width on the page.
    EXPECT_FLOAT_EQ(arm->u2, (16.0f + 24.0f) / 64.0f);
    EXPECT_FLOAT_EQ(arm->v2, 8.0f / 64.0f);
    EXPECT_EQ(skAtlas_findRegion(atlas, "arm2")->index, 3);
    EXPECT_EQ(skAtlas_findRegion(atlas, "body")->originalWidth, 20);
}

TEST_F(SkeletonRuntimeTest, SkinsAndAttachmentsByName) {
    skSlot* body = skSkeleton_findSlot(skeleton, "body");
    skAttachment* setup = body->attachment;
    // Setting a skin by name also replaces the attachment already showing in the slot; no
    // animation or reset is needed for it.
    ASSERT_TRUE(skSkeleton_setSkinByName(skeleton, "alt"));
    EXPECT_NE(body->attachment, setup);  // the alt skin's body
    EXPECT_FALSE(skSkeleton_setSkinByName(skeleton, "nope"));
    // A null name is a valid request to have no skin, whereas the unknown name above is refused
    // with false.
    EXPECT_TRUE(skSkeleton_setSkinByName(skeleton, nullptr));
    EXPECT_EQ(skeleton->skin, nullptr);
    // The same distinction holds for attachments: null empties the slot and succeeds, but an
    // unknown attachment or an unknown slot fails.
    EXPECT_TRUE(skSkeleton_setAttachment(skeleton, "body", nullptr));
    EXPECT_EQ(body->attachment, nullptr);
    EXPECT_FALSE(skSkeleton_setAttachment(skeleton, "body", "missing"));
    EXPECT_FALSE(skSkeleton_setAttachment(skeleton, "nope", "body"));
    // No skin is set by now, yet the reset brings back the very attachment seen at the start,
    // compared by pointer.
    skSkeleton_setSlotsToSetupPose(skeleton);
    EXPECT_EQ(body->attachment, setup);
    // A linked mesh shares its parent's geometry, with its own region's coordinates.
    auto* link = reinterpret_cast<skMeshAttachment*>(skSkeleton_getAttachment(skeleton, 1, "armlink"));
    auto* parent = reinterpret_cast<skMeshAttachment*>(skSkeleton_getAttachment(skeleton, 1, "armmesh"));
    ASSERT_TRUE(link && parent);
    // Once read, a linked mesh carries the ordinary mesh type, so code that switches on the type,
    // as ExpectPose does, needs no case for it.
    EXPECT_EQ(link->super.type, SK_ATTACHMENT_MESH);
    // Pointers are compared, not contents: both meshes use one array, so a change made through
    // either shows in both.
    EXPECT_EQ(link->vertices, parent->vertices);
    // The uvs are pairs, so index 2 is the u of the second vertex, here 8 / 64 = 0.125.
    EXPECT_FLOAT_EQ(link->uvs[2], 8.0f / 64.0f);  // arm2's u2 at region u 1
    EXPECT_EQ(skSkeleton_getAttachment(skeleton, 3, "box")->type, SK_ATTACHMENT_BOUNDING_BOX);
}

TEST_F(SkeletonRuntimeTest, LockedSlotsKeepColourAndAttachment) {
    skSlot* body = skSkeleton_findSlot(skeleton, "body");
    skSlot* arm = skSkeleton_findSlot(skeleton, "arm");
    // Each slot gets a different lock, one for colour and one for attachment, so the two kinds are
    // checked apart.
    body->lock = SK_LOCK_COLOR;
    arm->lock = SK_LOCK_ATTACHMENT;
    skAnimation_apply(skSkeletonData_findAnimation(data, "swing"), skeleton, -1, 0.9f, 0, nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(body->r, 1.0f);
    EXPECT_STREQ(arm->attachment->name, "armmesh");
    // With the locks cleared, the same animation at the same time must now change both slots. That
    // proves the values above were held by the locks and not merely left alone by the animation.
    body->lock = arm->lock = 0;
    skAnimation_apply(skSkeletonData_findAnimation(data, "swing"), skeleton, -1, 0.9f, 0, nullptr, nullptr, 0);
    EXPECT_LT(body->r, 0.5f);
    EXPECT_STREQ(arm->attachment->name, "armlink");
}

// Files the readers refuse, each with its reason; none leaks (the sanitizer
// build checks) and none gives data.
TEST(SkeletonRuntimeReaders, RefusedSkeletonsSayWhy) {
    // There is no fixture here, so the test sets the read hook it needs for the missing-file case
    // itself.
    skHook_readFile = RuntimeTestRead;
    skAtlas* atlas = skAtlas_create();
    skAtlasRegion* region = skAtlasRegion_create();
    // The name is allocated with the runtime's own function because disposing the atlas at the end
    // of the test also disposes this region and its name.
    region->name = sk_strdup("r", __FILE__, __LINE__);
    region->width = region->height = region->originalWidth = region->originalHeight = 4;
    atlas->regions = region;
    // Each text breaks one rule and is otherwise complete enough to reach it. Triangle index 7 is
    // refused because three vertices allow 0 to 2, and weighted bone index 9 because the one bone
    // has index 0.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"{", "Invalid skeleton JSON: "},
        {"[]", "Invalid skeleton JSON: not an object"},
        {R"({"bones":[{"name":"a","parent":"zz"}]})", "Parent bone not found: zz"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"b"}]})", "Slot bone not found: b"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"x":{}}}}})",
         "Region not found: x"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"m":{"type":"mesh","path":"r","vertices":[0,0,1,0,1,1],"uvs":[0,0,1,0,1,1],"triangles":[0,1,7]}}}}})",
         "Index out of range"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"m":{"type":"weightedmesh","path":"r","vertices":[1,9,0,0,1],"uvs":[0,0],"triangles":[]}}}}})",
         "Invalid weighted mesh bone index"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a"}],"skins":{"default":{"s":{"l":{"type":"linkedmesh","path":"r","parent":"none"}}}}})",
         "Parent mesh not found: none"},
        {R"({"bones":[{"name":"a"}],"ik":[{"name":"k","bones":["a"],"target":"q"}]})", "Target bone not found: q"},
        {R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"time":1},{"time":0}]}}}}})",
         "Keys out of time order"},
        {R"({"bones":[{"name":"a"}],"animations":{"x":{"events":[{"time":0,"name":"nope"}]}}})",
         "Event not found: nope"},
        {R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"12"}]})", "Invalid color: 12"},
    };
    for (const auto& c : cases) {
        // Every case has its own reader, so an error left by one text can't be mistaken for that
        // of the next.
        skSkeletonJson* reader = skSkeletonJson_create(atlas);
        EXPECT_EQ(skSkeletonJson_readSkeletonData(reader, c.json), nullptr) << c.json;
        ASSERT_NE(reader->error, nullptr) << c.json;
        // rfind with position 0 matches at the start alone, making this a prefix test. "Invalid
        // skeleton JSON: " thus accepts whatever detail the JSON parser adds after it.
        EXPECT_EQ(std::string(reader->error).rfind(c.error, 0), 0u) << reader->error;
        skSkeletonJson_dispose(reader);
    }
    skSkeletonJson* reader = skSkeletonJson_create(atlas);
    EXPECT_EQ(skSkeletonJson_readSkeletonDataFile(reader, "/nonexistent/x.json"), nullptr);
    EXPECT_STREQ(reader->error, "Unable to read skeleton file: /nonexistent/x.json");
    skSkeletonJson_dispose(reader);
    skAtlas_dispose(atlas);
}

TEST(SkeletonRuntimeReaders, MalformedAtlasesGiveNoAtlas) {
    const char* bad[] = {
        "xy: 1, 2\n",                                // a key before any page
        "\np.png\nsize: 64\n",                       // one number for a size
        "\np.png\nsize: 8,8\nr\n  xy: 1, x\n",       // not a number
        "\np.png\nsize: 8,8\nr\n  rotate: maybe\n",  // not a boolean
    };
    // The length is passed separately and doesn't include the terminating zero.
    for (const char* text : bad)
        EXPECT_EQ(skAtlas_parse(text, static_cast<int>(strlen(text)), "", nullptr), nullptr) << text;
    const char* good = "\np.png\nsize: 8,8\nr\n  xy: 2, 4\n  size: 2, 2\n";
    skAtlas* atlas = skAtlas_parse(good, static_cast<int>(strlen(good)), "", nullptr);
    ASSERT_NE(atlas, nullptr);
    skAtlasRegion* r = skAtlas_findRegion(atlas, "r");
    // Coordinates are fractions of the 8 by 8 page: u is 2 / 8 = 0.25, and v2 is (4 + 2) / 8 =
    // 0.75.
    EXPECT_FLOAT_EQ(r->u, 0.25f);
    EXPECT_FLOAT_EQ(r->v2, 0.75f);
    EXPECT_EQ(r->originalWidth, 2);  // no "orig": the size
    skAtlas_dispose(atlas);
}

TEST(SkeletonRuntimeCurves, BezierSharesFollowTheSampledCurve) {
    // The timeline is built by hand over arrays on the stack, so it isn't passed to any dispose
    // function. One curve is enough, with two floats for each Bezier segment.
    skTimeline t{};
    int types[1] = {};
    float points[2 * SK_BEZIER_SEGMENTS] = {};
    t.curveTypes = types;
    t.curvePoints = points;
    EXPECT_FLOAT_EQ(skTimeline_curvePercent(&t, 0, 0.3f), 0.3f);  // linear
    // The control points (0.25, 0) and (0.75, 1) mirror each other about (0.5, 0.5), which is why
    // the share at 0.5 is known without computing the curve.
    skTimeline_setBezier(&t, 0, 0.25f, 0.0f, 0.75f, 1.0f);
    // Symmetric ease: half way at half time, slow at the ends.
    EXPECT_NEAR(skTimeline_curvePercent(&t, 0, 0.5f), 0.5f, 1e-5);
    EXPECT_LT(skTimeline_curvePercent(&t, 0, 0.1f), 0.1f);
    EXPECT_GT(skTimeline_curvePercent(&t, 0, 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(skTimeline_curvePercent(&t, 0, 1.0f), 1.0f);
    types[0] = SK_CURVE_STEPPED;
    // A stepped curve holds the earlier key's value right up to the next key, so even at 0.99 of
    // the way the share is 0.
    EXPECT_FLOAT_EQ(skTimeline_curvePercent(&t, 0, 0.99f), 0.0f);
}

}  // namespace
