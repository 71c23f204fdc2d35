// The JSON skeleton reader (over Jansson): bones, IK and transform
// constraints, slots, skins with their attachments (regions and meshes
// found in the atlas by path), events and animations.
//
// Sections: helpers; attachments; animations; the reader.
#include <jansson.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "skeleton-runtime/SkRuntime.h"

// --- helpers -------------------------------------------------------------------------------

namespace {

// What SkJsonFail throws when the input is refused. The helpers below throw it from any depth, and
// skSkeletonJson_readSkeletonData catches it, frees what was built and turns the text into the
// reader's error. A function holding raw memory that nothing else owns must free it before the
// exception passes.
struct SkJsonFailure {
    std::string text;
};

[[noreturn]] void SkJsonFail(const std::string& text) { throw SkJsonFailure{text}; }

// Fifteen significant digits at their longest, such as -1.23456789012345e-308, take 22 characters,
// so the 40-byte buffer holds the text and its terminator.
std::string SkJsonNumberText(double value) {
    char text[40];
    snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A number outside what a float holds would turn into an infinity, which
// no later arithmetic survives (sums go NaN), so it is refused naming the field.
float SkJsonToFloat(double value, const char* what) {
    // The test is written as a negation so that a NaN, which compares false with everything, is
    // refused too.
    if (!(value >= -FLT_MAX && value <= FLT_MAX))
        SkJsonFail(std::string("Value out of range for \"") + what + "\": " + SkJsonNumberText(value));
    return static_cast<float>(value);
}

// The fallback covers a missing key, a value that is not a number and an object that is null or
// not an object, since json_object_get then gives null. So the string "5" quietly reads as the
// fallback, while a number too large for a float fails.
float SkJsonFloat(json_t* object, const char* key, float fallback) {
    json_t* v = json_object_get(object, key);
    return json_is_number(v) ? SkJsonToFloat(json_number_value(v), key) : fallback;
}

// An integer field within [min, max] (fractions truncated toward zero); a
// value outside it is refused naming the field, since the conversion of an
// out-of-range double is undefined and the counts built from it overflow.
int SkJsonInt(json_t* object, const char* key, int fallback, int64_t min, int64_t max) {
    json_t* v = json_object_get(object, key);
    if (!json_is_number(v)) return fallback;
    const double value = json_number_value(v);
    // The open bounds one beyond each end match the truncation below. With min 0 and max 10, 10.9
    // passes and becomes 10, and -0.9 becomes 0, but 11 and -1 are refused. A double holds the int
    // limits and their neighbours exactly, so the test is also exact for INT_MIN and INT_MAX.
    if (!(value > static_cast<double>(min) - 1 && value < static_cast<double>(max) + 1))
        SkJsonFail(std::string("Value out of range for \"") + key + "\": " + SkJsonNumberText(value) + " (" +
                   std::to_string(min) + " to " + std::to_string(max) + ")");
    return static_cast<int>(value);
}

// Just a JSON true or false counts; a number such as 0 or 1 gives the fallback.
bool SkJsonBool(json_t* object, const char* key, bool fallback) {
    json_t* v = json_object_get(object, key);
    return json_is_boolean(v) ? json_is_true(v) : fallback;
}

// The returned text belongs to the JSON tree and dies with it, so what outlives the read has to be
// copied with SkJsonDup.
const char* SkJsonString(json_t* object, const char* key, const char* fallback) {
    json_t* v = json_object_get(object, key);
    return json_is_string(v) ? json_string_value(v) : fallback;
}

char* SkJsonDup(const char* text) { return sk_strdup(text, __FILE__, __LINE__); }

// "rrggbbaa" into four 0..1 values.
void SkJsonColor(const char* hex, float* out) {
    // A null colour leaves out as it was, so callers fill in their default first and pass the
    // optional field straight through.
    if (!hex) return;
    if (strlen(hex) != 8) SkJsonFail(std::string("Invalid color: ") + hex);
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        if (sscanf(hex + 2 * i, "%2x", &value) != 1) SkJsonFail(std::string("Invalid color: ") + hex);
        // "ff8000ff" gives 1, 128/255 (about 0.502), 0 and 1.
        out[i] = static_cast<float>(value) / 255.0f;
    }
}

// A JSON array of numbers into a new float array (count through *n).
float* SkJsonFloats(json_t* array, int* n, float scale) {
    // A missing field arrives here as null and fails like a wrong type, so arrays read through
    // this function are required. An empty array is accepted and gives a count of 0.
    if (!json_is_array(array)) SkJsonFail("Expected an array of numbers");
    *n = static_cast<int>(json_array_size(array));
    float* out = SK_ARRAY(float, *n);
    for (int i = 0; i < *n; ++i) {
        json_t* v = json_array_get(array, i);
        if (!json_is_number(v) || !(std::fabs(json_number_value(v)) <= FLT_MAX)) {
            // The buffer belongs to nobody else yet, so it is freed before either failure is
            // thrown.
            sk_free(out);
            if (!json_is_number(v)) SkJsonFail("Expected an array of numbers");
            SkJsonFail("Value out of range in an array of numbers: " + SkJsonNumberText(json_number_value(v)));
        }
        out[i] = static_cast<float>(json_number_value(v)) * scale;
    }
    return out;
}

// Reads indices by way of SkJsonFloats and accepts values from 0 to below limit, with fractions
// cut off. With limit 4, 3.7 becomes 3, while 4 and -0.5 are refused. A limit of 0 lets just an
// empty array through.
int* SkJsonInts(json_t* array, int* n, int limit) {
    int count = 0;
    float* f = SkJsonFloats(array, &count, 1.0f);
    int* out = SK_ARRAY(int, count);
    for (int i = 0; i < count; ++i) {
        // The range is tested on the float before the cast, because converting a float that an int
        // can't hold is undefined. A refused value becomes -1 for the check below.
        out[i] = f[i] >= 0 && f[i] < static_cast<float>(limit) ? static_cast<int>(f[i]) : -1;
        if (out[i] < 0 || out[i] >= limit) {
            sk_free(f);
            sk_free(out);
            SkJsonFail("Index out of range");
        }
    }
    sk_free(f);
    *n = count;
    return out;
}

// A linked mesh waiting for its parent, which may stand later in the same skin or in a skin not
// read yet. SkJsonAttachment queues it and SkJsonResolveLinked completes it once the skins are
// read. The mesh pointer is not an owning one after the mesh has gone into a skin.
struct SkJsonLinkedMesh {
    skAttachment* mesh;
    int slotIndex;
    std::string skin, parent;
};

// The state passed through one read: the reader supplies atlas and scale, data is filled section
// by section, and linked is used both to resolve the meshes and to find unlisted ones after a
// failure.
struct SkJsonContext {
    skSkeletonJson* reader;
    skSkeletonData* data;
    std::vector<SkJsonLinkedMesh> linked;
};

// --- attachments ---------------------------------------------------------------------------

skAtlasRegion* SkJsonRegion(SkJsonContext& cx, const char* path) {
    skAtlasRegion* region = skAtlas_findRegion(cx.reader->atlas, path);
    if (!region) SkJsonFail(std::string("Region not found: ") + path);
    return region;
}

// A weighted mesh's vertex list: per vertex n, then n times (bone, x, y, weight).
void SkJsonWeights(SkJsonContext& cx, skWeightedMeshAttachment* m, json_t* vertices, float scale) {
    // The list mixes counts, bone indices, positions and weights, so it is read unscaled and the
    // scale is applied below to x and y alone. With scale 2, the input 2, 0,10,5,0.75, 3,4,1,0.25
    // gives bones 2,0,3 and weights 20,10,0.75,8,2,0.25.
    int count = 0;
    float* v = SkJsonFloats(vertices, &count, 1.0f);
    std::vector<int> bones;
    std::vector<float> weights;
    for (int i = 0; i < count;) {
        const float nf = v[i++];
        const int n = nf >= 0 && nf <= static_cast<float>(count) ? static_cast<int>(nf) : -1;
        // This also keeps the inner loop inside the array, since each of the n entries reads four
        // values from i on.
        if (n < 0 || i + 4 * n > count) {
            sk_free(v);
            SkJsonFail("Invalid weighted mesh vertices");
        }
        bones.push_back(n);
        for (int k = 0; k < n; ++k, i += 4) {
            // The bones were read before the skins, so bonesCount is final here and the index can
            // be checked at once.
            const int bone = v[i] >= 0 && v[i] < static_cast<float>(cx.data->bonesCount) ? static_cast<int>(v[i]) : -1;
            if (bone < 0 || bone >= cx.data->bonesCount) {
                sk_free(v);
                SkJsonFail("Invalid weighted mesh bone index");
            }
            bones.push_back(bone);
            weights.push_back(v[i + 1] * scale);
            weights.push_back(v[i + 2] * scale);
            weights.push_back(v[i + 3]);
        }
    }
    sk_free(v);
    // The bones array keeps each vertex's count in front of its bone indices, so its length is the
    // number of vertices plus the number of entries. The weights array has three floats per entry.
    m->bonesCount = static_cast<int>(bones.size());
    m->bones = SK_ARRAY(int, m->bonesCount);
    memcpy(m->bones, bones.data(), bones.size() * sizeof(int));
    m->weightsCount = static_cast<int>(weights.size());
    m->weights = SK_ARRAY(float, m->weightsCount);
    memcpy(m->weights, weights.data(), weights.size() * sizeof(float));
}

// A mesh kind's record with its name, path, colour and region (*out set
// first, so that a failure after it frees the record).
template <class M>
M* SkJsonNewMesh(SkJsonContext& cx, skAttachmentType type, const char* name, const char* path, const float* color,
                 skAttachment** out) {
    auto* m = SK_NEW(M);
    *out = &m->super;
    // Type and names are in place before the region lookup, the step that may fail, so a disposal
    // after it sees what kind of record it has.
    m->super.type = type;
    m->super.name = SkJsonDup(name);
    m->path = SkJsonDup(path);
    m->r = color[0], m->g = color[1], m->b = color[2], m->a = color[3];
    m->region = SkJsonRegion(cx, path);
    return m;
}

// The texture coordinates of a mesh's region UVs, and its hull.
// The hull counts vertices of the mesh (uvCount / 2 of them).
template <class M>
void SkJsonFinishMesh(M* m, json_t* map, int uvCount) {
    // Needs region and regionUVs set already: regionUVs are positions within the region, and uvs
    // receives what skMesh_updateUVs derives from them for that region.
    m->uvs = SK_ARRAY(float, uvCount);
    skMesh_updateUVs(m->region, m->regionUVs, uvCount, m->uvs);
    // hullLength counts floats, not vertices. With uvCount 8 the mesh has 4 vertices, so "hull": 4
    // is stored as 8 and "hull": 5 is refused. The bound also keeps the doubling from overflowing.
    m->hullLength = SkJsonInt(map, "hull", 0, 0, uvCount / 2) * 2;
}

// Builds one attachment from its JSON and hands it to the caller, which must put it into a skin.
// On failure the partly built record is disposed here before the exception goes on, so the caller
// has nothing to free.
skAttachment* SkJsonAttachment(SkJsonContext& cx, json_t* map, const char* name, int slotIndex) {
    const float scale = cx.reader->scale;
    const char* typeName = SkJsonString(map, "type", "region");
    // The names fall back in a chain. Under the key "head" with "name": "h1" and no path, the
    // attachment is named h1 and its region is looked up as h1; with neither field, both are head.
    const char* attName = SkJsonString(map, "name", name);
    const char* path = SkJsonString(map, "path", attName);
    float color[4] = {1, 1, 1, 1};
    SkJsonColor(SkJsonString(map, "color", nullptr), color);
    // The type name decides two separate things: whether the mesh borrows its geometry and whether
    // its vertices are weighted. "weightedlinkedmesh" is both, and "skinnedmesh" is read just as
    // "weightedmesh" is.
    const bool linked = strcmp(typeName, "linkedmesh") == 0 || strcmp(typeName, "weightedlinkedmesh") == 0;
    const bool weighted = strcmp(typeName, "weightedmesh") == 0 || strcmp(typeName, "skinnedmesh") == 0 ||
                          strcmp(typeName, "weightedlinkedmesh") == 0;
    if (strcmp(typeName, "region") == 0) {
        auto* a = SK_NEW(skRegionAttachment);
        a->super.type = SK_ATTACHMENT_REGION;
        a->super.name = SkJsonDup(attName);
        a->path = SkJsonDup(path);
        a->r = color[0], a->g = color[1], a->b = color[2], a->a = color[3];
        // The record is not in a skin yet, so a refused number or a missing region must dispose it
        // here before the failure travels on.
        try {
            // Positions and sizes take the reader's scale; the scale factors and the rotation do
            // not depend on the unit of length.
            a->x = SkJsonFloat(map, "x", 0) * scale;
            a->y = SkJsonFloat(map, "y", 0) * scale;
            a->scaleX = SkJsonFloat(map, "scaleX", 1);
            a->scaleY = SkJsonFloat(map, "scaleY", 1);
            a->rotation = SkJsonFloat(map, "rotation", 0);
            a->width = SkJsonFloat(map, "width", 32) * scale;
            a->height = SkJsonFloat(map, "height", 32) * scale;
            a->region = SkJsonRegion(cx, path);
        } catch (...) {
            skAttachment_dispose(&a->super);
            throw;
        }
        // Both calls work from the finished record, so they come after size, scale, rotation and
        // region are set.
        skRegionAttachment_setUVs(a, a->region->u, a->region->v, a->region->u2, a->region->v2, a->region->rotate);
        skRegionAttachment_updateOffset(a);
        return &a->super;
    }
    if (strcmp(typeName, "boundingbox") == 0) {
        auto* a = SK_NEW(skBoundingBoxAttachment);
        a->super.type = SK_ATTACHMENT_BOUNDING_BOX;
        a->super.name = SkJsonDup(attName);
        try {
            a->vertices = SkJsonFloats(json_object_get(map, "vertices"), &a->verticesCount, scale);
        } catch (...) {
            skAttachment_dispose(&a->super);
            throw;
        }
        return &a->super;
    }
    const bool mesh = strcmp(typeName, "mesh") == 0 || strcmp(typeName, "linkedmesh") == 0;
    // After this check exactly one of two cases remains: mesh is true for the plain kinds, and
    // otherwise weighted is true, which is what the else branch below relies on.
    if (!mesh && !weighted) SkJsonFail(std::string("Unknown attachment type: ") + typeName);
    skAttachment* out = nullptr;
    try {
        if (mesh) {
            auto* m = SkJsonNewMesh<skMeshAttachment>(cx, SK_ATTACHMENT_MESH, attName, path, color, &out);
            if (!linked) {
                // Set before the arrays are read, so that a record disposed halfway already counts
                // as the owner of those it has. SkJsonResolveLinked uses the same flag to tell a
                // real parent from a linked mesh.
                m->ownsGeometry = 1;
                m->vertices = SkJsonFloats(json_object_get(map, "vertices"), &m->verticesCount, scale);
                // The vertices are read first because their count limits the indices: 8 floats are
                // 4 vertices, so indices 0 to 3 are accepted.
                m->triangles = SkJsonInts(json_object_get(map, "triangles"), &m->trianglesCount, m->verticesCount / 2);
                int uvCount = 0;
                m->regionUVs = SkJsonFloats(json_object_get(map, "uvs"), &uvCount, 1.0f);
                // There is one u, v pair for each x, y pair, so the counts must be equal. Code
                // that sizes or fills uvs from verticesCount, as for linked meshes, depends on it.
                if (uvCount != m->verticesCount) SkJsonFail("Mesh uvs do not match its vertices");
                SkJsonFinishMesh(m, map, uvCount);
            }
        } else {
            auto* m =
                SkJsonNewMesh<skWeightedMeshAttachment>(cx, SK_ATTACHMENT_WEIGHTED_MESH, attName, path, color, &out);
            if (!linked) {
                m->ownsGeometry = 1;
                m->regionUVs = SkJsonFloats(json_object_get(map, "uvs"), &m->uvsCount, 1.0f);
                SkJsonWeights(cx, m, json_object_get(map, "vertices"), scale);
                int pairs = 0;
                // Counts the vertices by jumping from one count to the next. For bones 2,0,3,1,5
                // the index goes 0, 3, 5, giving two vertices, so the mesh must have 4 uv floats.
                // SkJsonWeights checked the counts, so the walk ends exactly at bonesCount.
                for (int i = 0; i < m->bonesCount; i += m->bones[i] + 1) ++pairs;
                if (pairs * 2 != m->uvsCount) SkJsonFail("Mesh uvs do not match its vertices");
                m->triangles = SkJsonInts(json_object_get(map, "triangles"), &m->trianglesCount, m->uvsCount / 2);
                SkJsonFinishMesh(m, map, m->uvsCount);
            }
        }
    } catch (...) {
        // out is set as soon as the record exists, so this also releases a mesh whose region was
        // not found.
        skAttachment_dispose(out);
        throw;
    }
    if (linked) {
        // The casts from the base pointer back to the mesh record rely on super being at its
        // start.
        if (mesh) reinterpret_cast<skMeshAttachment*>(out)->inheritFFD = SkJsonBool(map, "ffd", true);
        else reinterpret_cast<skWeightedMeshAttachment*>(out)->inheritFFD = SkJsonBool(map, "ffd", true);
        const char* parent = SkJsonString(map, "parent", nullptr);
        if (!parent) {
            // This failure is raised outside the try above, so the mesh has to be disposed by
            // hand.
            skAttachment_dispose(out);
            SkJsonFail("Linked mesh without a parent");
        }
        // The mesh is returned without vertices, triangles or uvs and must not be used as geometry
        // until SkJsonResolveLinked has run. The slot is kept because the parent is looked up in
        // that same slot.
        cx.linked.push_back({out, slotIndex, SkJsonString(map, "skin", ""), parent});
    }
    return out;
}

// A linked mesh takes its parent's geometry and its own region's coordinates.
void SkJsonResolveLinked(SkJsonContext& cx) {
    for (const SkJsonLinkedMesh& l : cx.linked) {
        // A link that names no skin means the default one. A skeleton without a skin called
        // "default" has none, and the link then fails below.
        skSkin* skin = l.skin.empty() ? cx.data->defaultSkin : skSkeletonData_findSkin(cx.data, l.skin.c_str());
        if (!skin) SkJsonFail("Skin not found: " + l.skin);
        skAttachment* parent = skSkin_getAttachment(skin, l.slotIndex, l.parent.c_str());
        // The types must agree because both records are cast to one mesh type below; a plain mesh
        // can't borrow from a weighted one.
        if (!parent || parent->type != l.mesh->type) SkJsonFail("Parent mesh not found: " + l.parent);
        if (l.mesh->type == SK_ATTACHMENT_MESH) {
            auto* m = reinterpret_cast<skMeshAttachment*>(l.mesh);
            auto* p = reinterpret_cast<skMeshAttachment*>(parent);
            // A parent that is itself linked is refused. Its arrays might not be filled in yet, so
            // this rule makes the order of the queue irrelevant.
            if (!p->ownsGeometry) SkJsonFail("Parent mesh not found: " + l.parent);
            m->parentMesh = p;
            // The pointers are shared, not copied. The parent has to live as long as the mesh, and
            // a change to its arrays shows in both.
            m->vertices = p->vertices, m->verticesCount = p->verticesCount;
            m->triangles = p->triangles, m->trianglesCount = p->trianglesCount;
            m->regionUVs = p->regionUVs, m->hullLength = p->hullLength;
            // The uvs can't be shared, because the same regionUVs land elsewhere when the linked
            // mesh has a different region.
            m->uvs = SK_ARRAY(float, m->verticesCount);
            skMesh_updateUVs(m->region, m->regionUVs, m->verticesCount, m->uvs);
        } else {
            auto* m = reinterpret_cast<skWeightedMeshAttachment*>(l.mesh);
            auto* p = reinterpret_cast<skWeightedMeshAttachment*>(parent);
            if (!p->ownsGeometry) SkJsonFail("Parent mesh not found: " + l.parent);
            m->parentMesh = p;
            m->bones = p->bones, m->bonesCount = p->bonesCount;
            m->weights = p->weights, m->weightsCount = p->weightsCount;
            m->triangles = p->triangles, m->trianglesCount = p->trianglesCount;
            m->regionUVs = p->regionUVs, m->uvsCount = p->uvsCount, m->hullLength = p->hullLength;
            // As for plain meshes, this mesh gets its own uvs; for weighted meshes uvsCount gives
            // the size, since weights and bones have different lengths.
            m->uvs = SK_ARRAY(float, m->uvsCount);
            skMesh_updateUVs(m->region, m->regionUVs, m->uvsCount, m->uvs);
        }
    }
}

// --- animations ----------------------------------------------------------------------------

skTimeline* SkJsonTimeline(skTimelineType type, int index, json_t* keys, int stride) {
    if (!json_is_array(keys)) SkJsonFail("Expected an array of keys");
    auto* t = SK_NEW(skTimeline);
    t->type = type;
    t->index = index;
    t->framesCount = static_cast<int>(json_array_size(keys));
    t->stride = stride;
    t->frames = SK_ARRAY(float, t->framesCount* stride);
    t->curveTypes = SK_ARRAY(int, t->framesCount);
    // Each key has 2 * SK_BEZIER_SEGMENTS floats of curve data reserved, whether or not it has a
    // curve.
    t->curvePoints = SK_ARRAY(float, t->framesCount * 2 * SK_BEZIER_SEGMENTS);
    return t;
}

// The key's time and curve; keys must come in time order.
void SkJsonKey(skTimeline* t, int k, json_t* key) {
    if (!json_is_object(key)) SkJsonFail("Expected a key object");
    const float time = SkJsonFloat(key, "time", 0);
    // Equal times pass: 0, 0.5, 0.5 is accepted and 0.5, 0.4 is not. SkJsonAnimationBuilder::Done
    // depends on this order.
    if (k > 0 && time < t->frames[(k - 1) * t->stride]) SkJsonFail("Keys out of time order");
    t->frames[k * t->stride] = time;
    json_t* curve = json_object_get(key, "curve");
    // A key with no curve, or with one of another form, is not an error: its curve type stays as
    // it was allocated.
    if (json_is_string(curve) && strcmp(json_string_value(curve), "stepped") == 0) {
        t->curveTypes[k] = SK_CURVE_STEPPED;
    } else if (json_is_array(curve) && json_array_size(curve) == 4) {
        float c[4];
        // json_number_value gives 0 for something that is not a number, so such an element counts
        // as 0 here.
        for (int i = 0; i < 4; ++i) c[i] = SkJsonToFloat(json_number_value(json_array_get(curve, i)), "curve");
        skTimeline_setBezier(t, k, c[0], c[1], c[2], c[3]);
    }
}

// Holds an animation's timelines while they are read and tracks the latest key time. It owns them
// until SkJsonAnimation moves them into the finished animation and clears the list, so a failure
// at any key releases what was read so far.
struct SkJsonAnimationBuilder {
    std::vector<skTimeline*> timelines;
    float duration = 0;
    ~SkJsonAnimationBuilder() {
        // Left over only when reading failed; a finished animation takes them.
        if (timelines.empty()) return;
        // The leftovers are wrapped in a nameless animation so that skAnimation_dispose frees them
        // together with their per-key data.
        skAnimation* a = SK_NEW(skAnimation);
        a->timelinesCount = static_cast<int>(timelines.size());
        a->timelines = SK_ARRAY(skTimeline*, a->timelinesCount);
        for (size_t i = 0; i < timelines.size(); ++i) a->timelines[i] = timelines[i];
        skAnimation_dispose(a);
    }
    // Takes ownership before the keys are read and returns the same pointer, so callers can wrap
    // the creation in it and then fill the timeline.
    skTimeline* Add(skTimeline* t) {
        timelines.push_back(t);
        return t;
    }
    void Done(const skTimeline* t) {
        // The keys are in time order, so the last one has the timeline's largest time. A timeline
        // without keys leaves the duration alone.
        if (t->framesCount) duration = std::max(duration, t->frames[(t->framesCount - 1) * t->stride]);
    }
};

void SkJsonBoneTimelines(SkJsonContext& cx, SkJsonAnimationBuilder& b, json_t* bones) {
    const char* boneName;
    json_t* timelines;
    json_object_foreach(bones, boneName, timelines) {
        skBoneData* bone = skSkeletonData_findBone(cx.data, boneName);
        if (!bone) SkJsonFail(std::string("Bone not found: ") + boneName);
        const char* kind;
        json_t* keys;
        json_object_foreach(timelines, kind, keys) {
            const bool rotate = strcmp(kind, "rotate") == 0;
            const bool translate = strcmp(kind, "translate") == 0;
            if (!rotate && !translate && strcmp(kind, "scale") != 0)
                SkJsonFail(std::string("Invalid timeline type for a bone: ") + kind);
            // A rotation record is time and angle, two floats; the other two kinds hold time, x
            // and y.
            skTimeline* t = b.Add(SkJsonTimeline(rotate      ? SK_TIMELINE_ROTATE
                                                 : translate ? SK_TIMELINE_TRANSLATE
                                                             : SK_TIMELINE_SCALE,
                                                 bone->index, keys, rotate ? 2 : 3));
            // A translation is a distance and takes the reader's scale, while a scale factor does
            // not. With a reader scale of 0.5, a translate x of 40 is stored as 20. A missing x or
            // y means no change: 0 for translate, 1 for scale.
            const float scale = translate ? cx.reader->scale : 1.0f;
            const float fallback = translate || rotate ? 0.0f : 1.0f;
            for (int k = 0; k < t->framesCount; ++k) {
                json_t* key = json_array_get(keys, k);
                SkJsonKey(t, k, key);
                if (rotate) {
                    t->frames[k * 2 + 1] = SkJsonFloat(key, "angle", 0);
                } else {
                    t->frames[k * 3 + 1] = SkJsonFloat(key, "x", fallback) * scale;
                    t->frames[k * 3 + 2] = SkJsonFloat(key, "y", fallback) * scale;
                }
            }
            b.Done(t);
        }
    }
}

void SkJsonSlotTimelines(SkJsonContext& cx, SkJsonAnimationBuilder& b, json_t* slots) {
    const char* slotName;
    json_t* timelines;
    json_object_foreach(slots, slotName, timelines) {
        skSlotData* slot = skSkeletonData_findSlot(cx.data, slotName);
        if (!slot) SkJsonFail(std::string("Slot not found: ") + slotName);
        const char* kind;
        json_t* keys;
        json_object_foreach(timelines, kind, keys) {
            if (strcmp(kind, "color") == 0) {
                skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_COLOR, slot->index, keys, 5));
                for (int k = 0; k < t->framesCount; ++k) {
                    json_t* key = json_array_get(keys, k);
                    SkJsonKey(t, k, key);
                    // A key without a colour is opaque white. The four channels follow the time,
                    // which makes the stride of 5.
                    float c[4] = {1, 1, 1, 1};
                    SkJsonColor(SkJsonString(key, "color", "ffffffff"), c);
                    for (int i = 0; i < 4; ++i) t->frames[k * 5 + 1 + i] = c[i];
                }
                b.Done(t);
            } else if (strcmp(kind, "attachment") == 0) {
                skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_ATTACHMENT, slot->index, keys, 1));
                // The names lie in an array beside the frames, one per key, so the frames hold
                // times alone and the stride is 1.
                t->attachmentNames = SK_ARRAY(char*, t->framesCount);
                for (int k = 0; k < t->framesCount; ++k) {
                    json_t* key = json_array_get(keys, k);
                    SkJsonKey(t, k, key);
                    // A key with no name, or with a JSON null, hands a null pointer on instead of
                    // an empty string.
                    t->attachmentNames[k] = SkJsonDup(SkJsonString(key, "name", nullptr));
                }
                b.Done(t);
            } else {
                SkJsonFail(std::string("Invalid timeline type for a slot: ") + kind);
            }
        }
    }
}

// Reads mesh deformation, nested as skin, slot, mesh. It needs the linked meshes resolved already,
// because it takes the vertex count and the setup positions from the mesh, and a linked mesh has
// those from its parent.
void SkJsonFfdTimelines(SkJsonContext& cx, SkJsonAnimationBuilder& b, json_t* ffd) {
    const char* skinName;
    json_t* slots;
    json_object_foreach(ffd, skinName, slots) {
        skSkin* skin = skSkeletonData_findSkin(cx.data, skinName);
        if (!skin) SkJsonFail(std::string("Skin not found: ") + skinName);
        const char* slotName;
        json_t* meshes;
        json_object_foreach(slots, slotName, meshes) {
            skSlotData* slot = skSkeletonData_findSlot(cx.data, slotName);
            if (!slot) SkJsonFail(std::string("Slot not found: ") + slotName);
            const char* meshName;
            json_t* keys;
            json_object_foreach(meshes, meshName, keys) {
                skAttachment* a = skSkin_getAttachment(skin, slot->index, meshName);
                if (!a || (a->type != SK_ATTACHMENT_MESH && a->type != SK_ATTACHMENT_WEIGHTED_MESH))
                    SkJsonFail(std::string("FFD attachment not found: ") + meshName);
                // A mesh's keys are whole vertex lists (setup plus the key's
                // offsets); a weighted mesh's are offsets per bone entry.
                const bool plain = a->type == SK_ATTACHMENT_MESH;
                const float* setup = plain ? reinterpret_cast<skMeshAttachment*>(a)->vertices : nullptr;
                // A weighted mesh has three floats per bone entry (x, y, weight) but a key moves
                // just x and y. So 6 weight floats are two entries and give 4 values per key.
                const int n = plain ? reinterpret_cast<skMeshAttachment*>(a)->verticesCount
                                    : reinterpret_cast<skWeightedMeshAttachment*>(a)->weightsCount / 3 * 2;
                skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_FFD, slot->index, keys, 1));
                t->attachment = a;
                t->frameVerticesCount = n;
                t->frameVertices = SK_ARRAY(float*, t->framesCount);
                for (int k = 0; k < t->framesCount; ++k) {
                    json_t* key = json_array_get(keys, k);
                    SkJsonKey(t, k, key);
                    // Values outside the key's run are not written before the setup is added, so
                    // this counts on SK_ARRAY returning zeroed memory. A key without "vertices"
                    // thus stands for the setup shape or, in a weighted mesh, for no offset.
                    float* v = SK_ARRAY(float, n);
                    // Stored before anything else can fail, so that the timeline owns the array
                    // while the rest of the key is read.
                    t->frameVertices[k] = v;
                    json_t* values = json_object_get(key, "vertices");
                    if (values) {
                        const int start = SkJsonInt(key, "offset", 0, 0, n);
                        int count = 0;
                        float* d = SkJsonFloats(values, &count, cx.reader->scale);
                        // The sum is taken in 64 bits so that it can't wrap. With n 8 and offset
                        // 4, four values fit and five are refused.
                        if (static_cast<int64_t>(start) + count > n) {
                            // The temporary array belongs to neither the timeline nor the builder,
                            // so it is freed before the failure is thrown.
                            sk_free(d);
                            SkJsonFail("FFD vertices out of range: \"offset\" " + std::to_string(start) + " and " +
                                       std::to_string(count) + " values beyond the " + std::to_string(n) + " of mesh " +
                                       meshName);
                        }
                        for (int i = 0; i < count; ++i) v[start + i] = d[i];
                        sk_free(d);
                    }
                    if (plain)
                        for (int i = 0; i < n; ++i) v[i] += setup[i];
                }
                b.Done(t);
            }
        }
    }
}

// Reads each kind of timeline into one builder and then makes the animation from it. Bones, slots,
// constraints, skins and events must be in cx.data already, since the timelines refer to them by
// name. A failure leaves through the builder's destructor.
skAnimation* SkJsonAnimation(SkJsonContext& cx, const char* name, json_t* map) {
    SkJsonAnimationBuilder b;
    if (json_t* bones = json_object_get(map, "bones")) SkJsonBoneTimelines(cx, b, bones);
    if (json_t* slots = json_object_get(map, "slots")) SkJsonSlotTimelines(cx, b, slots);
    const char* cname;
    json_t* keys;
    // With no "ik" object the loop runs zero times, so the section is optional without a test of
    // its own.
    json_object_foreach(json_object_get(map, "ik"), cname, keys) {
        const int index = skSkeletonData_findIkConstraint(cx.data, cname);
        if (index < 0) SkJsonFail(std::string("IK constraint not found: ") + cname);
        skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_IK, index, keys, 3));
        for (int k = 0; k < t->framesCount; ++k) {
            json_t* key = json_array_get(keys, k);
            SkJsonKey(t, k, key);
            t->frames[k * 3 + 1] = SkJsonFloat(key, "mix", 1);
            // The bend direction is kept as a sign among the floats, 1 or -1, matching the
            // constraint's own bendDirection.
            t->frames[k * 3 + 2] = SkJsonBool(key, "bendPositive", true) ? 1.0f : -1.0f;
        }
        b.Done(t);
    }
    json_object_foreach(json_object_get(map, "transform"), cname, keys) {
        const int index = skSkeletonData_findTransformConstraint(cx.data, cname);
        if (index < 0) SkJsonFail(std::string("Transform constraint not found: ") + cname);
        skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_TRANSFORM, index, keys, 2));
        for (int k = 0; k < t->framesCount; ++k) {
            json_t* key = json_array_get(keys, k);
            SkJsonKey(t, k, key);
            t->frames[k * 2 + 1] = SkJsonFloat(key, "translateMix", 1);
        }
        b.Done(t);
    }
    if (json_t* ffd = json_object_get(map, "ffd")) SkJsonFfdTimelines(cx, b, ffd);
    if (json_t* orders = json_object_get(map, "drawOrder")) {
        skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_DRAWORDER, 0, orders, 1));
        t->drawOrders = SK_ARRAY(int*, t->framesCount);
        const int n = cx.data->slotsCount;
        for (int k = 0; k < t->framesCount; ++k) {
            json_t* key = json_array_get(orders, k);
            SkJsonKey(t, k, key);
            json_t* offsets = json_object_get(key, "offsets");
            // A key without offsets leaves its entry as allocated, with no order array, so code
            // that reads drawOrders must allow for an empty entry.
            if (!offsets) continue;
            // Listed slots move by their offsets; the others keep their order
            // in the gaps left.
            std::vector<int> order(n, -1), rest;
            size_t at = 0;
            for (int i = 0; i < n; ++i) {
                bool moved = false;
                for (size_t m = 0; m < json_array_size(offsets); ++m) {
                    json_t* o = json_array_get(offsets, m);
                    skSlotData* s = skSkeletonData_findSlot(cx.data, SkJsonString(o, "slot", ""));
                    if (!s) SkJsonFail(std::string("Slot not found: ") + SkJsonString(o, "slot", ""));
                    if (s->index != i) continue;
                    // Limiting the offset to the number of slots keeps the sum from overflowing;
                    // whether the resulting position exists and is still free is checked next.
                    const int to = i + SkJsonInt(o, "offset", 0, -n, n);
                    if (to < 0 || to >= n || order[to] != -1) SkJsonFail("Invalid draw order offset");
                    order[to] = i;
                    moved = true;
                }
                if (!moved) rest.push_back(i);
            }
            // Allocated after the last check that can fail for this key, so no failure can lose
            // the array.
            int* out = SK_ARRAY(int, n);
            for (int i = 0; i < n; ++i) out[i] = order[i] != -1 ? order[i] : rest[at++];
            t->drawOrders[k] = out;
        }
        b.Done(t);
    }
    if (json_t* events = json_object_get(map, "events")) {
        skTimeline* t = b.Add(SkJsonTimeline(SK_TIMELINE_EVENT, 0, events, 1));
        t->events = SK_ARRAY(skEvent*, t->framesCount);
        for (int k = 0; k < t->framesCount; ++k) {
            json_t* key = json_array_get(events, k);
            SkJsonKey(t, k, key);
            skEventData* d = skSkeletonData_findEvent(cx.data, SkJsonString(key, "name", ""));
            if (!d) SkJsonFail(std::string("Event not found: ") + SkJsonString(key, "name", ""));
            auto* e = SK_NEW(skEvent);
            t->events[k] = e;  // before the reads below, which may fail
            e->data = d;
            e->time = t->frames[k];
            // A field the key leaves out takes the value from the event's definition: with "int":
            // 7 there and none here, the event carries 7.
            e->intValue = SkJsonInt(key, "int", d->intValue, INT_MIN, INT_MAX);
            e->floatValue = SkJsonFloat(key, "float", d->floatValue);
            e->stringValue = SkJsonDup(SkJsonString(key, "string", d->stringValue));
        }
        b.Done(t);
    }
    skAnimation* a = SK_NEW(skAnimation);
    a->name = SkJsonDup(name);
    a->duration = b.duration;
    a->timelinesCount = static_cast<int>(b.timelines.size());
    a->timelines = SK_ARRAY(skTimeline*, a->timelinesCount);
    for (size_t i = 0; i < b.timelines.size(); ++i) a->timelines[i] = b.timelines[i];
    // The animation owns the timelines from here. Without this, the builder's destructor would
    // free them a second time.
    b.timelines.clear();
    return a;
}

// --- the reader ----------------------------------------------------------------------------

template <class T>
T** SkJsonList(json_t* array, int* count) {
    *count = json_is_array(array) ? static_cast<int>(json_array_size(array)) : 0;
    // A missing or wrongly typed section gives a count of 0, which makes the sections read this
    // way optional. The count is the full size before a single element exists.
    return SK_ARRAY(T*, *count);
}

// Fills cx.data in an order set by the name lookups: bones first, then the constraints and slots
// that name bones, skins that name slots, linked meshes, events, and last the animations, which
// refer to the rest. Moving a section ahead of one it looks things up in would make valid files
// fail.
void SkJsonRead(SkJsonContext& cx, json_t* root) {
    skSkeletonData* data = cx.data;
    if (!json_is_object(root)) SkJsonFail("Invalid skeleton JSON: not an object");
    json_t* bones = json_object_get(root, "bones");
    data->bones = SkJsonList<skBoneData>(bones, &data->bonesCount);
    for (int i = 0; i < data->bonesCount; ++i) {
        json_t* map = json_array_get(bones, i);
        skBoneData* parent = nullptr;
        if (const char* parentName = SkJsonString(map, "parent", nullptr)) {
            // A parent comes before its children, so it is among the bones read.
            for (int k = 0; k < i && !parent; ++k)
                if (strcmp(data->bones[k]->name, parentName) == 0) parent = data->bones[k];
            if (!parent) {
                // Entry i is still empty, so the count is cut to the i bones that exist before the
                // failure leads to the disposal of data.
                data->bonesCount = i;
                SkJsonFail(std::string("Parent bone not found: ") + parentName);
            }
        }
        const char* name = SkJsonString(map, "name", nullptr);
        // A name is required, unlike for slots and constraints, because the parent search above
        // compares the names of the earlier bones with strcmp.
        if (!name) {
            data->bonesCount = i;
            SkJsonFail("Bone without a name");
        }
        auto* b = SK_NEW(skBoneData);
        // Stored before the fields are read, so that a refused number leaves the bone with data,
        // which is disposed as a whole.
        data->bones[i] = b;
        b->index = i;
        b->name = SkJsonDup(name);
        b->parent = parent;
        b->length = SkJsonFloat(map, "length", 0) * cx.reader->scale;
        b->x = SkJsonFloat(map, "x", 0) * cx.reader->scale;
        b->y = SkJsonFloat(map, "y", 0) * cx.reader->scale;
        b->rotation = SkJsonFloat(map, "rotation", 0);
        b->scaleX = SkJsonFloat(map, "scaleX", 1);
        b->scaleY = SkJsonFloat(map, "scaleY", 1);
        b->inheritScale = SkJsonBool(map, "inheritScale", true);
        b->inheritRotation = SkJsonBool(map, "inheritRotation", true);
    }
    auto findBone = [&](const char* name, const char* what) {
        skBoneData* b = skSkeletonData_findBone(data, name);
        // The name is null when the field is missing or not a string, and appending a null pointer
        // to a std::string is undefined, so the message uses an empty text instead.
        if (!b) SkJsonFail(std::string(what) + (name ? name : ""));
        return b;
    };
    json_t* iks = json_object_get(root, "ik");
    data->ikConstraints = SkJsonList<skIkConstraintData>(iks, &data->ikConstraintsCount);
    for (int i = 0; i < data->ikConstraintsCount; ++i) {
        json_t* map = json_array_get(iks, i);
        auto* ik = SK_NEW(skIkConstraintData);
        data->ikConstraints[i] = ik;
        ik->name = SkJsonDup(SkJsonString(map, "name", ""));
        json_t* list = json_object_get(map, "bones");
        const int n = json_is_array(list) ? static_cast<int>(json_array_size(list)) : 0;
        if (n < 1 || n > 2) SkJsonFail("IK constraint needs one or two bones: " + std::string(ik->name));
        ik->bones = SK_ARRAY(skBoneData*, n);
        for (int k = 0; k < n; ++k) {
            const char* boneName = json_string_value(json_array_get(list, k));
            ik->bones[k] = findBone(boneName, "IK bone not found: ");
            // Counted one by one, so that after a failed lookup bonesCount covers just the bones
            // that were found.
            ++ik->bonesCount;
        }
        // With two bones the second must be the direct child of the first; a grandchild or the
        // reverse order is refused.
        if (n == 2 && ik->bones[1]->parent != ik->bones[0])
            SkJsonFail("IK bones are not parent and child: " + std::string(ik->name));
        ik->target = findBone(SkJsonString(map, "target", nullptr), "Target bone not found: ");
        ik->bendDirection = SkJsonBool(map, "bendPositive", true) ? 1 : -1;
        ik->mix = SkJsonFloat(map, "mix", 1);
    }
    json_t* tcs = json_object_get(root, "transform");
    data->transformConstraints = SkJsonList<skTransformConstraintData>(tcs, &data->transformConstraintsCount);
    for (int i = 0; i < data->transformConstraintsCount; ++i) {
        json_t* map = json_array_get(tcs, i);
        auto* tc = SK_NEW(skTransformConstraintData);
        data->transformConstraints[i] = tc;
        tc->name = SkJsonDup(SkJsonString(map, "name", ""));
        tc->bone = findBone(SkJsonString(map, "bone", nullptr), "Bone not found: ");
        tc->target = findBone(SkJsonString(map, "target", nullptr), "Target bone not found: ");
        tc->translateMix = SkJsonFloat(map, "translateMix", 1);
        // The offset is a distance and takes the reader's scale; the mix is a plain factor.
        tc->x = SkJsonFloat(map, "x", 0) * cx.reader->scale;
        tc->y = SkJsonFloat(map, "y", 0) * cx.reader->scale;
    }
    json_t* slots = json_object_get(root, "slots");
    data->slots = SkJsonList<skSlotData>(slots, &data->slotsCount);
    for (int i = 0; i < data->slotsCount; ++i) {
        json_t* map = json_array_get(slots, i);
        skBoneData* bone = skSkeletonData_findBone(data, SkJsonString(map, "bone", nullptr));
        // The bone is looked up before the slot is allocated. On failure the count drops to the
        // slots that exist, as for the bones.
        if (!bone) {
            data->slotsCount = i;
            SkJsonFail(std::string("Slot bone not found: ") + SkJsonString(map, "bone", ""));
        }
        auto* s = SK_NEW(skSlotData);
        data->slots[i] = s;
        // The position in the file becomes the slot's index, which skins, timelines and the draw
        // order arrays use to refer to it.
        s->index = i;
        s->name = SkJsonDup(SkJsonString(map, "name", ""));
        s->boneData = bone;
        float c[4] = {1, 1, 1, 1};
        SkJsonColor(SkJsonString(map, "color", nullptr), c);
        s->r = c[0], s->g = c[1], s->b = c[2], s->a = c[3];
        s->attachmentName = SkJsonDup(SkJsonString(map, "attachment", nullptr));
        // An unknown blend name is taken as normal, while an unknown attachment type makes the
        // read fail.
        const char* blend = SkJsonString(map, "blend", "normal");
        s->blendMode = strcmp(blend, "additive") == 0   ? SK_BLEND_ADDITIVE
                       : strcmp(blend, "multiply") == 0 ? SK_BLEND_MULTIPLY
                       : strcmp(blend, "screen") == 0   ? SK_BLEND_SCREEN
                                                        : SK_BLEND_NORMAL;
    }
    json_t* skins = json_object_get(root, "skins");
    data->skinsCount = 0;
    // There is room for each skin of the object, but skinsCount rises as skins are added, so it
    // never covers an empty entry.
    data->skins = SK_ARRAY(skSkin*, json_is_object(skins) ? json_object_size(skins) : 0);
    const char* skinName;
    json_t* skinMap;
    json_object_foreach(skins, skinName, skinMap) {
        auto* skin = SK_NEW(skSkin);
        skin->name = SkJsonDup(skinName);
        // Listed before its attachments are read, so that a failure in one of them still finds
        // this skin and its earlier entries when data is disposed.
        data->skins[data->skinsCount++] = skin;
        if (strcmp(skinName, "default") == 0) data->defaultSkin = skin;
        // tail points at the link where the next entry goes, which appends in reading order
        // without walking the list.
        skSkinEntry** tail = &skin->entries;
        const char* slotName;
        json_t* attachments;
        json_object_foreach(skinMap, slotName, attachments) {
            skSlotData* slot = skSkeletonData_findSlot(data, slotName);
            if (!slot) SkJsonFail(std::string("Slot not found: ") + slotName);
            const char* attName;
            json_t* attMap;
            json_object_foreach(attachments, attName, attMap) {
                skAttachment* a = SkJsonAttachment(cx, attMap, attName, slot->index);
                auto* e = SK_NEW(skSkinEntry);
                e->slotIndex = slot->index;
                // The entry is named after the JSON key, even where the attachment has a different
                // "name" of its own.
                e->name = SkJsonDup(attName);
                e->attachment = a;
                *tail = e;
                tail = &e->next;
            }
        }
    }
    // Has to wait for the last skin, because a link may name one that comes later, and has to
    // precede the animations, whose deformation keys need the finished geometry.
    SkJsonResolveLinked(cx);
    json_t* events = json_object_get(root, "events");
    data->events = SK_ARRAY(skEventData*, json_is_object(events) ? json_object_size(events) : 0);
    const char* eventName;
    json_t* eventMap;
    json_object_foreach(events, eventName, eventMap) {
        auto* e = SK_NEW(skEventData);
        // Entered and counted before its values are read, so a refused number leaves the event for
        // data to release.
        data->events[data->eventsCount++] = e;
        e->name = SkJsonDup(eventName);
        e->intValue = SkJsonInt(eventMap, "int", 0, INT_MIN, INT_MAX);
        e->floatValue = SkJsonFloat(eventMap, "float", 0);
        e->stringValue = SkJsonDup(SkJsonString(eventMap, "string", nullptr));
    }
    json_t* animations = json_object_get(root, "animations");
    data->animations = SK_ARRAY(skAnimation*, json_is_object(animations) ? json_object_size(animations) : 0);
    const char* animName;
    json_t* animMap;
    json_object_foreach(animations, animName, animMap) {
        // The count rises after the animation is returned, so one that fails is not counted; its
        // timelines were released by the builder.
        data->animations[data->animationsCount] = SkJsonAnimation(cx, animName, animMap);
        ++data->animationsCount;
    }
}

// Replaces the reader's message and frees the old one, so a pointer to the earlier text is no
// longer valid afterwards. A successful read does not clear the message: callers must judge by the
// returned pointer, not by error.
void SkJsonSetError(skSkeletonJson* self, const std::string& text) {
    sk_free(self->error);
    self->error = SkJsonDup(text.c_str());
}

}  // namespace

// The atlas is borrowed: the reader stores the pointer and skSkeletonJson_dispose does not free
// it. It must stay valid while the reader is used. The scale starts at 1 and takes effect for
// reads made after it is changed.
skSkeletonJson* skSkeletonJson_create(skAtlas* atlas) {
    auto* self = SK_NEW(skSkeletonJson);
    self->scale = 1;
    self->atlas = atlas;
    return self;
}

void skSkeletonJson_dispose(skSkeletonJson* self) {
    // A null reader is accepted and ignored. Skeleton data returned earlier belongs to the caller
    // and is not touched here.
    if (!self) return;
    sk_free(self->error);
    sk_free(self);
}

// Returns new data owned by the caller, or null with the reader's error set. Parsing failures and
// refused content both end that way, and no partly read skeleton is handed out.
skSkeletonData* skSkeletonJson_readSkeletonData(skSkeletonJson* self, const char* text) {
    json_error_t error;
    // Null text is parsed as an empty string, which is not valid JSON, so it takes the ordinary
    // error path.
    json_t* root = json_loads(text ? text : "", 0, &error);
    if (!root) {
        SkJsonSetError(self, std::string("Invalid skeleton JSON: ") + error.text);
        return nullptr;
    }
    SkJsonContext cx{self, SK_NEW(skSkeletonData), {}};
    try {
        SkJsonRead(cx, root);
    } catch (const SkJsonFailure& failure) {
        // The failure holds its own copy of the text, so the tree can go before the message is
        // stored.
        json_decref(root);
        // Linked meshes not yet in a skin are the reader's to free.
        for (const SkJsonLinkedMesh& l : cx.linked) {
            // The skins are searched because a mesh in one of them is freed with data; disposing
            // it here as well would free it twice. The search must therefore come before data is
            // disposed.
            bool listed = false;
            for (int i = 0; i < cx.data->skinsCount && !listed; ++i)
                for (skSkinEntry* e = cx.data->skins[i]->entries; e && !listed; e = e->next)
                    listed = e->attachment == l.mesh;
            if (!listed) skAttachment_dispose(l.mesh);
        }
        skSkeletonData_dispose(cx.data);
        SkJsonSetError(self, failure.text);
        return nullptr;
    }
    json_decref(root);
    return cx.data;
}

// Loads the file through skHook_readFile and passes the text on. A null path and a failed load
// give the same kind of error; for bad content the error was already set by the inner call and
// null is passed through.
skSkeletonData* skSkeletonJson_readSkeletonDataFile(skSkeletonJson* self, const char* path) {
    int length = 0;
    char* text = path ? skHook_readFile(path, &length) : nullptr;
    if (!text) {
        SkJsonSetError(self, std::string("Unable to read skeleton file: ") + (path ? path : ""));
        return nullptr;
    }
    skSkeletonData* data = skSkeletonJson_readSkeletonData(self, text);
    // The text can go once parsing is over, because the names kept in data were duplicated.
    sk_free(text);
    return data;
}
