// The skeletal-animation runtime: atlases of texture regions, skeleton data
// read from the JSON skeleton format, skeleton instances with their bones,
// slots, constraints and attachments, and animations of timelines applied
// and mixed onto a skeleton. C-shaped records and functions (sk*), as the
// engine's skeleton classes call them; README.md beside this file describes
// the file formats and the maths.
//
// Sections: allocation and hooks; atlas; attachments; skeleton data;
// skeleton; animation; JSON reader.
#pragma once

#include <cstddef>
#include <cstdint>

// --- allocation and hooks ------------------------------------------------------------------

// Every record comes from these (zeroed), with the caller's source name and
// line kept for nothing but a debugger's view of who allocated.
void* sk_calloc(size_t count, size_t size, const char* file, int line);
void* sk_malloc(size_t size, const char* file, int line);
void sk_free(void* block);
char* sk_strdup(const char* text, const char* file, int line);
#define SK_NEW(T)      static_cast<T*>(sk_calloc(1, sizeof(T), __FILE__, __LINE__))
#define SK_ARRAY(T, n) static_cast<T*>(sk_calloc((n) > 0 ? static_cast<size_t>(n) : 1, sizeof(T), __FILE__, __LINE__))

struct skAtlasPage;
// The embedder's extension points. The page hook gives a page its texture
// (rendererObject, width, height) and answers 0 when the image could not be
// loaded; the read hook returns a buffer from sk_malloc with a 0 byte after
// the length bytes (the runtime frees it), or null. Defaults: no texture
// (answering 1); stdio reads.
extern int (*skHook_createPageTexture)(skAtlasPage* page, const char* path);
extern void (*skHook_disposePageTexture)(skAtlasPage* page);
extern char* (*skHook_readFile)(const char* path, int* length);

// --- atlas ---------------------------------------------------------------------------------

enum skAtlasFilter {
    SK_FILTER_UNKNOWN = 0,
    SK_FILTER_NEAREST,
    SK_FILTER_LINEAR,
    SK_FILTER_MIPMAP,
    SK_FILTER_MIPMAP_NEAREST_NEAREST,
    SK_FILTER_MIPMAP_LINEAR_NEAREST,
    SK_FILTER_MIPMAP_NEAREST_LINEAR,
    SK_FILTER_MIPMAP_LINEAR_LINEAR,
};

struct skAtlas;

struct skAtlasPage {
    skAtlas* atlas;
    char* name;
    skAtlasFilter minFilter, magFilter;
    int repeatX, repeatY;
    void* rendererObject;
    int width, height;
    skAtlasPage* next;
};

struct skAtlasRegion {
    char* name;
    int x, y, width, height;
    float u, v, u2, v2;
    int offsetX, offsetY;
    int originalWidth, originalHeight;
    int index;
    int rotate;
    skAtlasPage* page;
    // The embedder's texture of a region it built itself (no page).
    void* texture;
    skAtlasRegion* next;
};

struct skAtlas {
    skAtlasPage* pages;
    skAtlasRegion* regions;
    void* rendererObject;
};

skAtlas* skAtlas_create();
// Null when the file cannot be read, is malformed or a page cannot be used
// (its image does not load, or its size is 0); then *error, when given,
// holds what failed and where (the file, the line), from sk_malloc for the
// caller to sk_free.
skAtlas* skAtlas_createFromFile(const char* path, void* rendererObject, char** error = nullptr);
// `dir`: the folder page file names are relative to ("" for none). *error
// as above, naming the line.
skAtlas* skAtlas_parse(const char* text, int length, const char* dir, void* rendererObject, char** error = nullptr);
skAtlasRegion* skAtlas_findRegion(const skAtlas* atlas, const char* name);
void skAtlas_dispose(skAtlas* atlas);
skAtlasRegion* skAtlasRegion_create();
void skAtlasRegion_dispose(skAtlasRegion* region);
skAtlasFilter skAtlas_filterFromName(const char* name);

// --- attachments ---------------------------------------------------------------------------

enum skAttachmentType {
    SK_ATTACHMENT_REGION = 0,
    SK_ATTACHMENT_BOUNDING_BOX = 1,
    SK_ATTACHMENT_MESH = 2,
    SK_ATTACHMENT_WEIGHTED_MESH = 3,
};

struct skAttachment {
    char* name;
    skAttachmentType type;
};

struct skBone;
struct skSlot;

struct skRegionAttachment {
    skAttachment super;
    char* path;
    float x, y, scaleX, scaleY, rotation, width, height;
    float r, g, b, a;
    skAtlasRegion* region;
    float offset[8];  // corners in the bone's space: bottom left, top left, top right, bottom right
    float uvs[8];
};
// The 4 corners in skeleton space (8 floats).
void skRegionAttachment_computeWorldVertices(const skRegionAttachment* self, const skBone* bone, float* out);

struct skMeshAttachment {
    skAttachment super;
    char* path;
    int verticesCount;  // floats (x, y pairs)
    float* vertices;
    int trianglesCount;  // indices
    int* triangles;
    float* regionUVs;
    float* uvs;
    int hullLength;
    float r, g, b, a;
    skAtlasRegion* region;
    int ownsGeometry;  // 0 for a linked mesh, which shares its parent's
    int inheritFFD;
    skMeshAttachment* parentMesh;
};
// verticesCount floats into out; the slot's deform vertices replace the
// setup ones when it holds as many.
void skMeshAttachment_computeWorldVertices(const skMeshAttachment* self, const skSlot* slot, float* out);

struct skWeightedMeshAttachment {
    skAttachment super;
    char* path;
    int bonesCount;  // per vertex: n, then n bone indices
    int* bones;
    int weightsCount;  // floats: x, y, weight per bone entry
    float* weights;
    int trianglesCount;
    int* triangles;
    int uvsCount;  // floats, 2 per vertex
    float* regionUVs;
    float* uvs;
    int hullLength;
    float r, g, b, a;
    skAtlasRegion* region;
    int ownsGeometry;
    int inheritFFD;
    skWeightedMeshAttachment* parentMesh;
};
// uvsCount floats into out; the slot's deform vertices (2 per bone entry)
// offset the bind positions when it holds as many.
void skWeightedMeshAttachment_computeWorldVertices(const skWeightedMeshAttachment* self, const skSlot* slot,
                                                   float* out);

struct skBoundingBoxAttachment {
    skAttachment super;
    int verticesCount;
    float* vertices;
};

void skAttachment_dispose(skAttachment* attachment);
// The floats computeWorldVertices writes for a mesh kind (0 for others).
int skAttachment_worldVerticesLength(const skAttachment* attachment);
// The region a drawable attachment shows (null for others).
skAtlasRegion* skAttachment_region(const skAttachment* attachment);
// Texture coordinates of a region for a mesh's region UVs.
void skMesh_updateUVs(skAtlasRegion* region, const float* regionUVs, int count, float* uvs);
void skRegionAttachment_updateOffset(skRegionAttachment* self);
void skRegionAttachment_setUVs(skRegionAttachment* self, float u, float v, float u2, float v2, int rotate);

// --- skeleton data -------------------------------------------------------------------------

struct skBoneData {
    int index;
    char* name;
    skBoneData* parent;
    float length, x, y, rotation, scaleX, scaleY;
    int inheritScale, inheritRotation;
};

enum skBlendMode {
    SK_BLEND_NORMAL = 0,
    SK_BLEND_ADDITIVE = 1,
    SK_BLEND_MULTIPLY = 2,
    SK_BLEND_SCREEN = 3,
};

struct skSlotData {
    int index;
    char* name;
    skBoneData* boneData;
    float r, g, b, a;
    char* attachmentName;
    skBlendMode blendMode;
};

struct skIkConstraintData {
    char* name;
    int bonesCount;  // 1 or 2
    skBoneData** bones;
    skBoneData* target;
    int bendDirection;  // 1 or -1
    float mix;
};

struct skTransformConstraintData {
    char* name;
    skBoneData* bone;
    skBoneData* target;
    float translateMix;
    float x, y;  // offset in the target's space
};

struct skEventData {
    char* name;
    int intValue;
    float floatValue;
    char* stringValue;
};

struct skEvent {
    skEventData* data;
    float time;
    int intValue;
    float floatValue;
    char* stringValue;
};

struct skSkinEntry {
    int slotIndex;
    char* name;
    skAttachment* attachment;
    skSkinEntry* next;
};

struct skSkin {
    char* name;
    skSkinEntry* entries;
};
skAttachment* skSkin_getAttachment(const skSkin* skin, int slotIndex, const char* name);

struct skAnimation;

struct skSkeletonData {
    int bonesCount;
    skBoneData** bones;
    int slotsCount;
    skSlotData** slots;
    int skinsCount;
    skSkin** skins;
    skSkin* defaultSkin;
    int eventsCount;
    skEventData** events;
    int animationsCount;
    skAnimation** animations;
    int ikConstraintsCount;
    skIkConstraintData** ikConstraints;
    int transformConstraintsCount;
    skTransformConstraintData** transformConstraints;
};

skBoneData* skSkeletonData_findBone(const skSkeletonData* self, const char* name);
skSlotData* skSkeletonData_findSlot(const skSkeletonData* self, const char* name);
skSkin* skSkeletonData_findSkin(const skSkeletonData* self, const char* name);
skEventData* skSkeletonData_findEvent(const skSkeletonData* self, const char* name);
skAnimation* skSkeletonData_findAnimation(const skSkeletonData* self, const char* name);
int skSkeletonData_findIkConstraint(const skSkeletonData* self, const char* name);
int skSkeletonData_findTransformConstraint(const skSkeletonData* self, const char* name);
void skSkeletonData_dispose(skSkeletonData* self);

// --- skeleton ------------------------------------------------------------------------------

struct skSkeleton;

struct skBone {
    skBoneData* data;
    skSkeleton* skeleton;
    skBone* parent;
    float x, y, rotation, scaleX, scaleY;
    float appliedRotation;  // the rotation after constraints
    // World transform: position, rotation (degrees), scale, and the 2x2
    // matrix [a b; c d] taking the bone's space into skeleton space.
    float a, b, c, d, worldX, worldY;
    float worldRotation, worldScaleX, worldScaleY;
};
void skBone_updateWorldTransform(skBone* self);
void skBone_setToSetupPose(skBone* self);

// The lock word of an embedder: colour and attachment timelines leave a
// slot with these bits set unchanged.
enum : uint32_t { SK_LOCK_COLOR = 8, SK_LOCK_ATTACHMENT = 16 };

struct skSlot {
    skSlotData* data;
    skBone* bone;
    float r, g, b, a;
    skAttachment* attachment;
    int attachmentVerticesCapacity;
    int attachmentVerticesCount;
    float* attachmentVertices;  // deform vertices of free-form deformation
    uint32_t lock;
};
void skSlot_setAttachment(skSlot* self, skAttachment* attachment);
void skSlot_setToSetupPose(skSlot* self);

struct skIkConstraint {
    skIkConstraintData* data;
    int bonesCount;
    skBone** bones;
    skBone* target;
    int bendDirection;
    float mix;
};
void skIkConstraint_apply(skIkConstraint* self);

struct skTransformConstraint {
    skTransformConstraintData* data;
    skBone* bone;
    skBone* target;
    float translateMix;
    float x, y;
};
void skTransformConstraint_apply(skTransformConstraint* self);

struct skSkeleton {
    skSkeletonData* data;
    int bonesCount;
    skBone** bones;
    skBone* root;
    int slotsCount;
    skSlot** slots;
    skSlot** drawOrder;
    int ikConstraintsCount;
    skIkConstraint** ikConstraints;
    int transformConstraintsCount;
    skTransformConstraint** transformConstraints;
    skSkin* skin;
    float r, g, b, a;
    float x, y;
};

skSkeleton* skSkeleton_create(skSkeletonData* data);
void skSkeleton_dispose(skSkeleton* self);
void skSkeleton_updateWorldTransform(skSkeleton* self);
void skSkeleton_setToSetupPose(skSkeleton* self);
void skSkeleton_setBonesToSetupPose(skSkeleton* self);
void skSkeleton_setSlotsToSetupPose(skSkeleton* self);
skBone* skSkeleton_findBone(const skSkeleton* self, const char* name);
skSlot* skSkeleton_findSlot(const skSkeleton* self, const char* name);
// 0 when no skin has that name (the skin is then unchanged); null: no skin.
int skSkeleton_setSkinByName(skSkeleton* self, const char* name);
void skSkeleton_setSkin(skSkeleton* self, skSkin* skin);
// The attachment of a slot by name: the skin's, else the default skin's.
skAttachment* skSkeleton_getAttachment(const skSkeleton* self, int slotIndex, const char* name);
// 0 when the slot or (for a name) the attachment is missing; null clears.
int skSkeleton_setAttachment(skSkeleton* self, const char* slotName, const char* attachmentName);

// --- animation -----------------------------------------------------------------------------

enum skTimelineType {
    SK_TIMELINE_ROTATE,
    SK_TIMELINE_TRANSLATE,
    SK_TIMELINE_SCALE,
    SK_TIMELINE_COLOR,
    SK_TIMELINE_ATTACHMENT,
    SK_TIMELINE_EVENT,
    SK_TIMELINE_DRAWORDER,
    SK_TIMELINE_FFD,
    SK_TIMELINE_IK,
    SK_TIMELINE_TRANSFORM,
};

enum { SK_CURVE_LINEAR = 0, SK_CURVE_STEPPED = 1, SK_CURVE_BEZIER = 2 };
enum { SK_BEZIER_SEGMENTS = 10 };

// One timeline: framesCount keys, each `stride` floats starting with its
// time; per key a curve to the next (type and the sampled Bezier points).
struct skTimeline {
    skTimelineType type;
    int index;  // bone, slot or constraint index
    int framesCount;
    int stride;
    float* frames;
    int* curveTypes;
    float* curvePoints;  // 2 * SK_BEZIER_SEGMENTS per key
    // attachment names, events, draw orders and deform vertices per key
    char** attachmentNames;
    skEvent** events;
    int** drawOrders;  // null entry: the setup order
    float** frameVertices;
    int frameVerticesCount;
    skAttachment* attachment;  // the deformed one
};

struct skAnimation {
    char* name;
    float duration;
    int timelinesCount;
    skTimeline** timelines;
};

// Poses the skeleton at `time` from `lastTime` (events fire in
// (lastTime, time], wrapping when looped); fired events are appended to
// `events` up to `capacity`, `*eventsCount` counting them.
void skAnimation_apply(const skAnimation* self, skSkeleton* skeleton, float lastTime, float time, int loop,
                       skEvent** events, int* eventsCount, int capacity);
// The same, each timeline moving the pose by alpha towards its value.
void skAnimation_mix(const skAnimation* self, skSkeleton* skeleton, float lastTime, float time, int loop,
                     skEvent** events, int* eventsCount, int capacity, float alpha);
void skAnimation_dispose(skAnimation* self);
// The share of the way from key `frame` to the next at `percent` of the time.
float skTimeline_curvePercent(const skTimeline* self, int frame, float percent);
void skTimeline_setBezier(skTimeline* self, int frame, float cx1, float cy1, float cx2, float cy2);

// --- JSON reader ---------------------------------------------------------------------------

struct skSkeletonJson {
    float scale;
    skAtlas* atlas;
    char* error;
};

skSkeletonJson* skSkeletonJson_create(skAtlas* atlas);
void skSkeletonJson_dispose(skSkeletonJson* self);
// Null on failure, with self->error saying why.
skSkeletonData* skSkeletonJson_readSkeletonDataFile(skSkeletonJson* self, const char* path);
skSkeletonData* skSkeletonJson_readSkeletonData(skSkeletonJson* self, const char* json);
