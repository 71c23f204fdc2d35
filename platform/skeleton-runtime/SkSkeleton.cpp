// Skeleton data lookups, attachments and their world vertices, and skeleton
// instances: bones with their world transforms, slots, skins, the IK and
// transform constraints (README.md gives the maths).
#include <cmath>
#include <cstring>

#include "skeleton-runtime/SkRuntime.h"

namespace {
// Angles in bones, attachments and constraint data are in degrees, while cosf, sinf, atan2f and
// acosf work in radians. These two factors convert at each border, so 90 times kSkDegRad is about
// 1.5708, and kSkRadDeg takes it back.
const float kSkDegRad = 3.14159265358979323846f / 180.0f;
const float kSkRadDeg = 180.0f / 3.14159265358979323846f;

// Walks the list from the front, so the first of two equal names wins. Items without a name are
// passed over, but the items themselves must not be null. A null name, an empty list and an
// unknown name all give -1. The comparison is exact, upper and lower case included.
template <class T>
int SkFindIndexByName(T* const* items, int count, const char* name) {
    if (!name) return -1;
    for (int i = 0; i < count; ++i)
        if (items[i]->name && strcmp(items[i]->name, name) == 0) return i;
    return -1;
}

// Whether `bone` has `ancestor` above it.
bool SkDescendsFrom(const skBone* bone, const skBone* ancestor) {
    // Starts at the parent, so a bone does not descend from itself.
    // skSkeleton_updateWorldTransform relies on that to leave a constrained bone where its
    // constraint put it.
    for (const skBone* p = bone->parent; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}
}  // namespace

// --- skeleton data -------------------------------------------------------------------------

skBoneData* skSkeletonData_findBone(const skSkeletonData* self, const char* name) {
    const int i = SkFindIndexByName(self->bones, self->bonesCount, name);
    return i < 0 ? nullptr : self->bones[i];
}
skSlotData* skSkeletonData_findSlot(const skSkeletonData* self, const char* name) {
    const int i = SkFindIndexByName(self->slots, self->slotsCount, name);
    return i < 0 ? nullptr : self->slots[i];
}
skSkin* skSkeletonData_findSkin(const skSkeletonData* self, const char* name) {
    const int i = SkFindIndexByName(self->skins, self->skinsCount, name);
    return i < 0 ? nullptr : self->skins[i];
}
skEventData* skSkeletonData_findEvent(const skSkeletonData* self, const char* name) {
    const int i = SkFindIndexByName(self->events, self->eventsCount, name);
    return i < 0 ? nullptr : self->events[i];
}
skAnimation* skSkeletonData_findAnimation(const skSkeletonData* self, const char* name) {
    // Of the name lookups on skeleton data, this one also accepts null data and answers as for an
    // unknown name.
    if (!self) return nullptr;
    const int i = SkFindIndexByName(self->animations, self->animationsCount, name);
    return i < 0 ? nullptr : self->animations[i];
}
// The constraint lookups return the position in the list, or -1, instead of a pointer as the
// lookups above do.
int skSkeletonData_findIkConstraint(const skSkeletonData* self, const char* name) {
    return SkFindIndexByName(self->ikConstraints, self->ikConstraintsCount, name);
}
int skSkeletonData_findTransformConstraint(const skSkeletonData* self, const char* name) {
    return SkFindIndexByName(self->transformConstraints, self->transformConstraintsCount, name);
}

// An entry is known by slot and name together, so the same name can stand for different
// attachments in different slots. A null skin counts as an empty one, which lets
// skSkeleton_getAttachment ask the current skin before one is set.
skAttachment* skSkin_getAttachment(const skSkin* skin, int slotIndex, const char* name) {
    if (!skin || !name) return nullptr;
    for (const skSkinEntry* e = skin->entries; e; e = e->next)
        if (e->slotIndex == slotIndex && strcmp(e->name, name) == 0) return e->attachment;
    return nullptr;
}

static void SkSkinDispose(skSkin* skin) {
    for (skSkinEntry* e = skin->entries; e;) {
        // The next link is read before the entry that holds it is freed.
        skSkinEntry* next = e->next;
        skAttachment_dispose(e->attachment);
        sk_free(e->name);
        sk_free(e);
        e = next;
    }
    sk_free(skin->name);
    sk_free(skin);
}

// Frees the data with all it owns. Skeleton instances keep pointers into it (bone and slot data,
// attachments, skins) without owning them, so no instance may be posed or drawn after this.
void skSkeletonData_dispose(skSkeletonData* self) {
    if (!self) return;
    // Lists may be partly filled when reading failed: null entries are skipped.
    for (int i = 0; i < self->bonesCount; ++i) {
        if (!self->bones[i]) continue;
        sk_free(self->bones[i]->name);
        sk_free(self->bones[i]);
    }
    for (int i = 0; i < self->slotsCount; ++i) {
        if (!self->slots[i]) continue;
        sk_free(self->slots[i]->name);
        sk_free(self->slots[i]->attachmentName);
        sk_free(self->slots[i]);
    }
    // Linked meshes point into their parents' geometry: free them first.
    for (int i = 0; i < self->skinsCount; ++i) {
        if (!self->skins[i]) continue;
        // `link` points at the pointer that leads to the current entry, either the head of the
        // list or the previous entry's `next`. Taking an entry out is then one assignment with no
        // special case for the head, and `link` stays put because it already leads to the
        // following entry.
        for (skSkinEntry** link = &self->skins[i]->entries; *link;) {
            skSkinEntry* e = *link;
            const skAttachment* a = e->attachment;
            const bool linked =
                a && ((a->type == SK_ATTACHMENT_MESH && !reinterpret_cast<const skMeshAttachment*>(a)->ownsGeometry) ||
                      (a->type == SK_ATTACHMENT_WEIGHTED_MESH &&
                       !reinterpret_cast<const skWeightedMeshAttachment*>(a)->ownsGeometry));
            // Meshes that own their geometry, and attachments that are no mesh, stay in the list
            // for the second pass. That pass runs after the linked meshes of all skins are gone,
            // since a linked mesh and its parent may sit in different skins.
            if (!linked) {
                link = &e->next;
                continue;
            }
            *link = e->next;
            skAttachment_dispose(e->attachment);
            sk_free(e->name);
            sk_free(e);
        }
    }
    for (int i = 0; i < self->skinsCount; ++i)
        if (self->skins[i]) SkSkinDispose(self->skins[i]);
    for (int i = 0; i < self->eventsCount; ++i) {
        if (!self->events[i]) continue;
        sk_free(self->events[i]->name);
        sk_free(self->events[i]->stringValue);
        sk_free(self->events[i]);
    }
    for (int i = 0; i < self->animationsCount; ++i) skAnimation_dispose(self->animations[i]);
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        if (!self->ikConstraints[i]) continue;
        sk_free(self->ikConstraints[i]->name);
        // Frees the array of bone pointers; the bones it names were freed with the bone list
        // above.
        sk_free(self->ikConstraints[i]->bones);
        sk_free(self->ikConstraints[i]);
    }
    for (int i = 0; i < self->transformConstraintsCount; ++i) {
        if (!self->transformConstraints[i]) continue;
        sk_free(self->transformConstraints[i]->name);
        sk_free(self->transformConstraints[i]);
    }
    sk_free(self->bones);
    sk_free(self->slots);
    sk_free(self->skins);
    sk_free(self->events);
    sk_free(self->animations);
    sk_free(self->ikConstraints);
    sk_free(self->transformConstraints);
    sk_free(self);
}

// --- attachments ---------------------------------------------------------------------------

void skRegionAttachment_setUVs(skRegionAttachment* self, float u, float v, float u2, float v2, int rotate) {
    // The corners go in the order bottom left, top left, top right, bottom right, the same order
    // in which skRegionAttachment_updateOffset writes its offsets. Both must change together, or
    // the picture turns or mirrors on its quad.
    float* t = self->uvs;
    if (rotate) {              // the region lies a quarter turn on its page
        t[0] = u2, t[1] = v2;  // bottom left
        t[2] = u, t[3] = v2;   // top left
        t[4] = u, t[5] = v;    // top right
        t[6] = u2, t[7] = v;   // bottom right
    } else {
        t[0] = u, t[1] = v2;
        t[2] = u, t[3] = v;
        t[4] = u2, t[5] = v;
        t[6] = u2, t[7] = v2;
    }
}

// Works out the four corners in the bone's frame, once, so that posing has just the bone's matrix
// to apply. It has to run again after a change of region, size, scale, rotation or position,
// because skRegionAttachment_computeWorldVertices reads nothing but the stored offsets.
void skRegionAttachment_updateOffset(skRegionAttachment* self) {
    const skAtlasRegion* region = self->region;
    // The original size is that of the picture before its empty border was trimmed for the atlas.
    // Without a region, or with no original size recorded, the attachment's own size stands in,
    // and the scale below is then just scaleX and scaleY.
    const float ow = region && region->originalWidth > 0 ? static_cast<float>(region->originalWidth) : self->width;
    const float oh = region && region->originalHeight > 0 ? static_cast<float>(region->originalHeight) : self->height;
    // Units per atlas pixel. A zero size gives a scale of 0 instead of a division by zero.
    const float sx = ow != 0 ? self->width / ow * self->scaleX : 0.0f;
    const float sy = oh != 0 ? self->height / oh * self->scaleY : 0.0f;
    const float rw = region ? static_cast<float>(region->width) : ow;
    const float rh = region ? static_cast<float>(region->height) : oh;
    // The untrimmed picture is centred on the attachment's origin, and the trimmed part is set
    // into it by its offset. For an original 20 by 36 holding a 16 by 32 region at offset 2, 2,
    // drawn at 20 by 36 with scale 1, x runs from -10 + 2 = -8 to 8 and y from -18 + 2 = -16 to
    // 16.
    float x0 = -self->width / 2 * self->scaleX + (region ? region->offsetX : 0) * sx;
    float y0 = -self->height / 2 * self->scaleY + (region ? region->offsetY : 0) * sy;
    float x1 = x0 + rw * sx;
    float y1 = y0 + rh * sy;
    const float c = cosf(self->rotation * kSkDegRad), s = sinf(self->rotation * kSkDegRad);
    const float px[4] = {x0, x0, x1, x1}, py[4] = {y0, y1, y1, y0};
    // Turn first, then shift: the attachment's x and y are measured in the bone's frame and must
    // not be rotated by the attachment's own angle.
    for (int i = 0; i < 4; ++i) {
        self->offset[2 * i] = px[i] * c - py[i] * s + self->x;
        self->offset[2 * i + 1] = px[i] * s + py[i] * c + self->y;
    }
}

// Writes 8 floats, x and y for each corner. Bone world positions leave out the skeleton's own x
// and y, so these are added here; moving the whole skeleton therefore needs no new world
// transform.
void skRegionAttachment_computeWorldVertices(const skRegionAttachment* self, const skBone* bone, float* out) {
    const float x = bone->skeleton->x + bone->worldX, y = bone->skeleton->y + bone->worldY;
    for (int i = 0; i < 8; i += 2) {
        const float ox = self->offset[i], oy = self->offset[i + 1];
        out[i] = ox * bone->a + oy * bone->b + x;
        out[i + 1] = ox * bone->c + oy * bone->d + y;
    }
}

// Maps coordinates that run from 0 to 1 within the picture onto the region's rectangle on its
// page. `count` is in floats, two to a point, and an odd last float is ignored. Without a region
// the rectangle is the whole page, so the values pass through unchanged.
void skMesh_updateUVs(skAtlasRegion* region, const float* regionUVs, int count, float* uvs) {
    const float u = region ? region->u : 0, v = region ? region->v : 0;
    const float w = region ? region->u2 - u : 1, h = region ? region->v2 - v : 1;
    const bool rotate = region && region->rotate;
    for (int i = 0; i + 1 < count; i += 2) {
        // On a turned region the picture's v runs along the page's u, and its u runs backwards
        // along the page's v. The bottom left point (0, 1) lands on (u2, v2), which agrees with
        // the turned case of skRegionAttachment_setUVs.
        if (rotate) {
            uvs[i] = u + regionUVs[i + 1] * w;
            uvs[i + 1] = v + h - regionUVs[i] * h;
        } else {
            uvs[i] = u + regionUVs[i] * w;
            uvs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

void skMeshAttachment_computeWorldVertices(const skMeshAttachment* self, const skSlot* slot, float* out) {
    const skBone* bone = slot->bone;
    const float x = bone->skeleton->x + bone->worldX, y = bone->skeleton->y + bone->worldY;
    // An animated deformation in the slot replaces the mesh's vertices as a whole, it is not added
    // to them. It counts only if its length fits this mesh; skSlot_setAttachment sets the length
    // to 0 so that a deformation does not carry over to the next attachment.
    const float* v = slot->attachmentVerticesCount == self->verticesCount ? slot->attachmentVertices : self->vertices;
    for (int i = 0; i + 1 < self->verticesCount; i += 2) {
        out[i] = v[i] * bone->a + v[i + 1] * bone->b + x;
        out[i + 1] = v[i] * bone->c + v[i + 1] * bone->d + y;
    }
}

// `bones` holds, for each vertex, a count followed by that many bone indexes; `weights` holds x, y
// and weight for each of those influences. With bones {2, 0, 3, 1, 5} the first vertex follows
// bones 0 and 3 and the second bone 5, which takes 9 floats of weights. A vertex's position is the
// weighted sum of where each bone puts it.
void skWeightedMeshAttachment_computeWorldVertices(const skWeightedMeshAttachment* self, const skSlot* slot,
                                                   float* out) {
    const skSkeleton* skeleton = slot->bone->skeleton;
    // The deformation has two floats per influence, not per vertex: 12 floats of weights are 4
    // influences and need 8. Unlike in the plain mesh, its values are added to the stored
    // positions. The last test keeps an empty deformation from matching an empty mesh.
    const bool deformed = slot->attachmentVerticesCount == self->weightsCount / 3 * 2 && slot->attachmentVerticesCount;
    const float* ffd = slot->attachmentVertices;
    int b = 0, w = 0, f = 0;
    for (int o = 0; o + 1 < self->uvsCount && b < self->bonesCount; o += 2) {
        float wx = 0, wy = 0;
        const int n = self->bones[b++];
        // The three cursors move on together for each influence, one bone index, three weight
        // floats, two deformation floats, and carry on across vertices. Both loops also stop at
        // bonesCount, so a count that runs past the list ends the walk.
        for (int k = 0; k < n && b < self->bonesCount; ++k, ++b, w += 3, f += 2) {
            const skBone* bone = skeleton->bones[self->bones[b]];
            float vx = self->weights[w], vy = self->weights[w + 1];
            if (deformed) vx += ffd[f], vy += ffd[f + 1];
            const float weight = self->weights[w + 2];
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * weight;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * weight;
        }
        // The skeleton's position is added once, outside the weighted sum, so the weights do not
        // scale it.
        out[o] = wx + skeleton->x;
        out[o + 1] = wy + skeleton->y;
    }
}

// The number of floats the matching computeWorldVertices call writes, twice the number of points.
// Callers size their buffer by it; types without drawn vertices, bounding boxes among them, give
// 0.
int skAttachment_worldVerticesLength(const skAttachment* attachment) {
    if (!attachment) return 0;
    switch (attachment->type) {
        case SK_ATTACHMENT_REGION: return 8;
        case SK_ATTACHMENT_MESH: return reinterpret_cast<const skMeshAttachment*>(attachment)->verticesCount;
        case SK_ATTACHMENT_WEIGHTED_MESH:
            return reinterpret_cast<const skWeightedMeshAttachment*>(attachment)->uvsCount;
        default: return 0;
    }
}

skAtlasRegion* skAttachment_region(const skAttachment* attachment) {
    if (!attachment) return nullptr;
    switch (attachment->type) {
        case SK_ATTACHMENT_REGION: return reinterpret_cast<const skRegionAttachment*>(attachment)->region;
        case SK_ATTACHMENT_MESH: return reinterpret_cast<const skMeshAttachment*>(attachment)->region;
        case SK_ATTACHMENT_WEIGHTED_MESH: return reinterpret_cast<const skWeightedMeshAttachment*>(attachment)->region;
        default: return nullptr;
    }
}

// The casts rely on the common attachment part standing at the start of each kind. The kind's own
// arrays go first, since the type and the pointers to them live in the block freed at the end. The
// atlas region is not freed here.
void skAttachment_dispose(skAttachment* attachment) {
    if (!attachment) return;
    switch (attachment->type) {
        case SK_ATTACHMENT_REGION: sk_free(reinterpret_cast<skRegionAttachment*>(attachment)->path); break;
        case SK_ATTACHMENT_MESH: {
            auto* m = reinterpret_cast<skMeshAttachment*>(attachment);
            sk_free(m->path);
            // The page coordinates are freed for linked meshes too: they depend on the mesh's own
            // region, so they are not part of the shared geometry that ownsGeometry covers.
            sk_free(m->uvs);
            if (m->ownsGeometry) {
                sk_free(m->vertices);
                sk_free(m->triangles);
                sk_free(m->regionUVs);
            }
            break;
        }
        case SK_ATTACHMENT_WEIGHTED_MESH: {
            auto* m = reinterpret_cast<skWeightedMeshAttachment*>(attachment);
            sk_free(m->path);
            sk_free(m->uvs);
            if (m->ownsGeometry) {
                sk_free(m->bones);
                sk_free(m->weights);
                sk_free(m->triangles);
                sk_free(m->regionUVs);
            }
            break;
        }
        case SK_ATTACHMENT_BOUNDING_BOX:
            sk_free(reinterpret_cast<skBoundingBoxAttachment*>(attachment)->vertices);
            break;
    }
    sk_free(attachment->name);
    sk_free(attachment);
}

// --- bones and slots -----------------------------------------------------------------------

void skBone_setToSetupPose(skBone* self) {
    const skBoneData* d = self->data;
    self->x = d->x;
    self->y = d->y;
    self->rotation = d->rotation;
    self->appliedRotation = d->rotation;
    self->scaleX = d->scaleX;
    self->scaleY = d->scaleY;
}

// Builds the world values from the parent's, so the parent must be up to date. It uses
// appliedRotation, not rotation, which is how an IK result shows without changing the animated
// pose.
void skBone_updateWorldTransform(skBone* self) {
    const skBone* p = self->parent;
    if (p) {
        // The position goes through the parent's whole matrix even if the bone inherits neither
        // scale nor rotation. With a parent at (10, 0) turned by 90 degrees at scale 1, a = 0, b =
        // -1, c = 1, d = 0, and a child at x = 5, y = 0 lands on (10, 5).
        self->worldX = self->x * p->a + self->y * p->b + p->worldX;
        self->worldY = self->x * p->c + self->y * p->d + p->worldY;
        if (self->data->inheritScale) {
            self->worldScaleX = p->worldScaleX * self->scaleX;
            self->worldScaleY = p->worldScaleY * self->scaleY;
        } else {
            self->worldScaleX = self->scaleX;
            self->worldScaleY = self->scaleY;
        }
        self->worldRotation =
            self->data->inheritRotation ? p->worldRotation + self->appliedRotation : self->appliedRotation;
    } else {
        self->worldX = self->x;
        self->worldY = self->y;
        self->worldScaleX = self->scaleX;
        self->worldScaleY = self->scaleY;
        self->worldRotation = self->appliedRotation;
    }
    // The matrix is made anew from one angle and two scales, not multiplied with the parent's. Its
    // two axes stay at right angles, so an uneven scale above never skews the bones below.
    const float r = self->worldRotation * kSkDegRad;
    const float c = cosf(r), s = sinf(r);
    self->a = c * self->worldScaleX;
    self->b = -s * self->worldScaleY;
    self->c = s * self->worldScaleX;
    self->d = c * self->worldScaleY;
}

void skSlot_setAttachment(skSlot* self, skAttachment* attachment) {
    // The length goes to 0 even when the same attachment is set again, which drops the current
    // deformation. The buffer itself stays with the slot for reuse.
    self->attachment = attachment;
    self->attachmentVerticesCount = 0;
}

void skSlot_setToSetupPose(skSlot* self) {
    const skSlotData* d = self->data;
    self->r = d->r, self->g = d->g, self->b = d->b, self->a = d->a;
    // The name is looked up through the skeleton's current skin, then its default skin, so the
    // bone link and the skin must be in place first. A name found in neither leaves the slot
    // empty.
    skSkeleton* skeleton = self->bone->skeleton;
    skSlot_setAttachment(self,
                         d->attachmentName ? skSkeleton_getAttachment(skeleton, d->index, d->attachmentName) : nullptr);
}

// --- constraints ---------------------------------------------------------------------------

// The rotation of the bone's parent frame that its own rotation adds to.
static float SkParentRotation(const skBone* bone) {
    // Mirrors the inheritRotation rule of skBone_updateWorldTransform: a wanted world angle less
    // this value is the local rotation that produces it.
    return bone->parent && bone->data->inheritRotation ? bone->parent->worldRotation : 0.0f;
}

// Turns one or two bones towards the target by writing appliedRotation alone. It reads world
// positions, so the pose must be up to date before the call, and the caller must update the bones
// afterwards. The blend starts from the animated rotation: mix 0 gives that back, and mix 1 gives
// the full aim.
void skIkConstraint_apply(skIkConstraint* self) {
    const skBone* t = self->target;
    if (!t || self->bonesCount < 1) return;
    const float alpha = self->mix;
    if (self->bonesCount == 1) {
        skBone* bone = self->bones[0];
        const float aim =
            atan2f(t->worldY - bone->worldY, t->worldX - bone->worldX) * kSkRadDeg - SkParentRotation(bone);
        // With the target straight above, a parent at 30 degrees and a rotation of 20, the aim is
        // 90 - 30 = 60; at mix 0.5 the bone gets 40.
        bone->appliedRotation = bone->rotation + (aim - bone->rotation) * alpha;
        return;
    }
    skBone* parent = self->bones[0];
    skBone* child = self->bones[1];
    // The first length is measured between the two joints in world space, so scale is already in
    // it. The second bone may have no child to measure to, so its set length is scaled here.
    const float l1 = hypotf(child->worldX - parent->worldX, child->worldY - parent->worldY);
    const float l2 = child->data->length * child->worldScaleX;
    const float dx = t->worldX - parent->worldX, dy = t->worldY - parent->worldY;
    const float dd = hypotf(dx, dy);
    // The law of cosines for the bend at the second joint, 0 meaning a straight limb. With both
    // lengths 10 and the target 10 away this is (100 - 200) / 200 = -0.5, a bend of 120 degrees. A
    // bone without length counts as straight, which also avoids dividing by zero.
    float cos2 = l1 > 0 && l2 > 0 ? (dd * dd - l1 * l1 - l2 * l2) / (2 * l1 * l2) : 1.0f;
    // A target out of reach gives a value beyond 1, and one too close a value below -1; acosf has
    // no answer for either. Clamped, the limb stretches straight towards the target or folds back
    // on itself.
    cos2 = cos2 < -1 ? -1 : cos2 > 1 ? 1 : cos2;
    const float a2 = acosf(cos2) * static_cast<float>(self->bendDirection);
    // The direction to the target less the angle by which the bend swings the limb's tip off the
    // first bone's line. In the example above, with the target along x, a1 = 0 - 60 = -60 degrees
    // and the second bone points to -60 + 120 = 60, so the tip ends at x = 10.
    const float a1 = atan2f(dy, dx) - atan2f(l2 * sinf(a2), l1 + l2 * cosf(a2));
    // The child sits at an angle in its parent's frame; the parent turns so
    // that the line to the child takes the direction a1.
    const float childAngle = atan2f(child->y, child->x) * kSkRadDeg;
    const float parentAim = a1 * kSkRadDeg - childAngle - SkParentRotation(parent);
    parent->appliedRotation = parent->rotation + (parentAim - parent->rotation) * alpha;
    // The child's aim is measured against the parent's new rotation, which is the blended one if
    // the mix is below 1. Without this update SkParentRotation would still return the old angle.
    skBone_updateWorldTransform(parent);
    skBone_updateWorldTransform(child);
    const float childAim = (a1 + a2) * kSkRadDeg - SkParentRotation(child);
    child->appliedRotation = child->rotation + (childAim - child->rotation) * alpha;
}

// Pulls the bone's world position towards a point given in the target's frame. With a target at
// (100, 50) turned by 90 degrees and an offset of (10, 0), the point is (100, 60), and a mix of
// 0.25 takes a bone from (0, 0) to (25, 15). The local x and y stay as they are, so updating this
// bone again would undo the move.
void skTransformConstraint_apply(skTransformConstraint* self) {
    skBone* bone = self->bone;
    const skBone* t = self->target;
    if (!bone || !t || self->translateMix == 0) return;
    const float tx = self->x * t->a + self->y * t->b + t->worldX;
    const float ty = self->x * t->c + self->y * t->d + t->worldY;
    bone->worldX += (tx - bone->worldX) * self->translateMix;
    bone->worldY += (ty - bone->worldY) * self->translateMix;
}

// --- skeleton ------------------------------------------------------------------------------

skSkeleton* skSkeleton_create(skSkeletonData* data) {
    skSkeleton* self = SK_NEW(skSkeleton);
    self->data = data;
    self->r = self->g = self->b = self->a = 1;
    self->bonesCount = data->bonesCount;
    self->bones = SK_ARRAY(skBone*, data->bonesCount);
    for (int i = 0; i < data->bonesCount; ++i) {
        skBone* bone = SK_NEW(skBone);
        bone->data = data->bones[i];
        bone->skeleton = self;
        // Takes the parent from the list being filled, so parents must come before their children
        // in the data. The update passes, which run once from front to back, need the same order.
        bone->parent = bone->data->parent ? self->bones[bone->data->parent->index] : nullptr;
        skBone_setToSetupPose(bone);
        self->bones[i] = bone;
    }
    self->root = self->bonesCount ? self->bones[0] : nullptr;
    self->slotsCount = data->slotsCount;
    self->slots = SK_ARRAY(skSlot*, data->slotsCount);
    self->drawOrder = SK_ARRAY(skSlot*, data->slotsCount);
    for (int i = 0; i < data->slotsCount; ++i) {
        skSlot* slot = SK_NEW(skSlot);
        slot->data = data->slots[i];
        slot->bone = self->bones[slot->data->boneData->index];
        // drawOrder starts as a second list of the same slots; the slots are owned through
        // `slots`.
        self->slots[i] = self->drawOrder[i] = slot;
    }
    self->ikConstraintsCount = data->ikConstraintsCount;
    self->ikConstraints = SK_ARRAY(skIkConstraint*, data->ikConstraintsCount);
    for (int i = 0; i < data->ikConstraintsCount; ++i) {
        skIkConstraintData* d = data->ikConstraints[i];
        skIkConstraint* ik = SK_NEW(skIkConstraint);
        ik->data = d;
        ik->bonesCount = d->bonesCount;
        ik->bones = SK_ARRAY(skBone*, d->bonesCount);
        for (int k = 0; k < d->bonesCount; ++k) ik->bones[k] = self->bones[d->bones[k]->index];
        ik->target = self->bones[d->target->index];
        // Mix and bend direction are copied so that each instance can change them without touching
        // the shared data. skSkeleton_setBonesToSetupPose copies them back.
        ik->bendDirection = d->bendDirection;
        ik->mix = d->mix;
        self->ikConstraints[i] = ik;
    }
    self->transformConstraintsCount = data->transformConstraintsCount;
    self->transformConstraints = SK_ARRAY(skTransformConstraint*, data->transformConstraintsCount);
    for (int i = 0; i < data->transformConstraintsCount; ++i) {
        skTransformConstraintData* d = data->transformConstraints[i];
        skTransformConstraint* tc = SK_NEW(skTransformConstraint);
        tc->data = d;
        tc->bone = self->bones[d->bone->index];
        tc->target = self->bones[d->target->index];
        tc->translateMix = d->translateMix;
        tc->x = d->x;
        tc->y = d->y;
        self->transformConstraints[i] = tc;
    }
    skSkeleton_setSlotsToSetupPose(self);
    skSkeleton_updateWorldTransform(self);
    return self;
}

// Frees the instance's own bones, slots and constraints. The attachments shown in the slots belong
// to the skins of the data and stay; the data is not read here.
void skSkeleton_dispose(skSkeleton* self) {
    if (!self) return;
    for (int i = 0; i < self->bonesCount; ++i) sk_free(self->bones[i]);
    for (int i = 0; i < self->slotsCount; ++i) {
        sk_free(self->slots[i]->attachmentVertices);
        sk_free(self->slots[i]);
    }
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        sk_free(self->ikConstraints[i]->bones);
        sk_free(self->ikConstraints[i]);
    }
    for (int i = 0; i < self->transformConstraintsCount; ++i) sk_free(self->transformConstraints[i]);
    sk_free(self->bones);
    sk_free(self->slots);
    sk_free(self->drawOrder);
    sk_free(self->ikConstraints);
    sk_free(self->transformConstraints);
    sk_free(self);
}

void skSkeleton_updateWorldTransform(skSkeleton* self) {
    for (int i = 0; i < self->bonesCount; ++i) {
        // Every update starts from the animated rotation, so IK results do not pile up from one
        // call to the next.
        self->bones[i]->appliedRotation = self->bones[i]->rotation;
        skBone_updateWorldTransform(self->bones[i]);
    }
    // Each IK constraint sees the pose the ones before it left.
    for (int k = 0; k < self->ikConstraintsCount; ++k) {
        skIkConstraint_apply(self->ikConstraints[k]);
        // Updates all bones, since the turned ones may have any number below them. This would
        // overwrite positions moved by transform constraints, which is why those run after the
        // last IK constraint.
        for (int i = 0; i < self->bonesCount; ++i) skBone_updateWorldTransform(self->bones[i]);
    }
    // A transform constraint moves its bone's world position; the bones below
    // it follow.
    for (int k = 0; k < self->transformConstraintsCount; ++k) {
        skTransformConstraint* tc = self->transformConstraints[k];
        skTransformConstraint_apply(tc);
        // The moved bone itself is left out, as recomputing it from its local values would undo
        // the move. For the same reason a constraint on an upper bone has to come before one on a
        // bone below it if both are to hold.
        for (int i = 0; i < self->bonesCount; ++i)
            if (SkDescendsFrom(self->bones[i], tc->bone)) skBone_updateWorldTransform(self->bones[i]);
    }
}

// Resets the pose but not the world transforms; call skSkeleton_updateWorldTransform before using
// vertices.
void skSkeleton_setToSetupPose(skSkeleton* self) {
    skSkeleton_setBonesToSetupPose(self);
    skSkeleton_setSlotsToSetupPose(self);
}

void skSkeleton_setBonesToSetupPose(skSkeleton* self) {
    for (int i = 0; i < self->bonesCount; ++i) skBone_setToSetupPose(self->bones[i]);
    for (int i = 0; i < self->ikConstraintsCount; ++i) {
        self->ikConstraints[i]->bendDirection = self->ikConstraints[i]->data->bendDirection;
        self->ikConstraints[i]->mix = self->ikConstraints[i]->data->mix;
    }
    for (int i = 0; i < self->transformConstraintsCount; ++i)
        self->transformConstraints[i]->translateMix = self->transformConstraints[i]->data->translateMix;
}

void skSkeleton_setSlotsToSetupPose(skSkeleton* self) {
    for (int i = 0; i < self->slotsCount; ++i) {
        // The draw order goes back to the order of the slots, undoing any reordering.
        self->drawOrder[i] = self->slots[i];
        skSlot_setToSetupPose(self->slots[i]);
    }
}

skBone* skSkeleton_findBone(const skSkeleton* self, const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < self->bonesCount; ++i)
        if (strcmp(self->bones[i]->data->name, name) == 0) return self->bones[i];
    return nullptr;
}

skSlot* skSkeleton_findSlot(const skSkeleton* self, const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < self->slotsCount; ++i)
        if (strcmp(self->slots[i]->data->name, name) == 0) return self->slots[i];
    return nullptr;
}

// A null skin is simply recorded: the slots keep what they show. In the other cases a slot changes
// only if the new skin has a matching attachment, and the default skin is not asked.
void skSkeleton_setSkin(skSkeleton* self, skSkin* skin) {
    if (skin) {
        if (self->skin) {
            // Slots showing an attachment of the old skin show the new
            // skin's attachment of that name.
            for (const skSkinEntry* e = self->skin->entries; e; e = e->next) {
                skSlot* slot = self->slots[e->slotIndex];
                // The comparison is by pointer, so a slot that shows something other than this
                // entry of the old skin, or nothing, is left alone.
                if (slot->attachment == e->attachment) {
                    skAttachment* a = skSkin_getAttachment(skin, e->slotIndex, e->name);
                    if (a) skSlot_setAttachment(slot, a);
                }
            }
        } else {
            // With no old skin to compare against, the slots take the attachments named in their
            // setup pose, whatever they show now.
            for (int i = 0; i < self->slotsCount; ++i) {
                const char* name = self->slots[i]->data->attachmentName;
                skAttachment* a = name ? skSkin_getAttachment(skin, i, name) : nullptr;
                if (a) skSlot_setAttachment(self->slots[i], a);
            }
        }
    }
    // Set last, because the loop above still needs the old skin's entries.
    self->skin = skin;
}

// A null name clears the skin and counts as success. An unknown name returns 0 and keeps the
// current skin.
int skSkeleton_setSkinByName(skSkeleton* self, const char* name) {
    if (!name) {
        skSkeleton_setSkin(self, nullptr);
        return 1;
    }
    skSkin* skin = skSkeletonData_findSkin(self->data, name);
    if (!skin) return 0;
    skSkeleton_setSkin(self, skin);
    return 1;
}

// The current skin overrides the default one entry by entry, so a skin need hold just the
// attachments in which it differs.
skAttachment* skSkeleton_getAttachment(const skSkeleton* self, int slotIndex, const char* name) {
    skAttachment* a = skSkin_getAttachment(self->skin, slotIndex, name);
    return a ? a : skSkin_getAttachment(self->data->defaultSkin, slotIndex, name);
}

// Returns 0 and leaves the slot as it is when the slot or the attachment is unknown. A null
// attachment name empties the slot and returns 1.
int skSkeleton_setAttachment(skSkeleton* self, const char* slotName, const char* attachmentName) {
    skSlot* slot = skSkeleton_findSlot(self, slotName);
    if (!slot) return 0;
    if (!attachmentName) {
        skSlot_setAttachment(slot, nullptr);
        return 1;
    }
    skAttachment* a = skSkeleton_getAttachment(self, slot->data->index, attachmentName);
    if (!a) return 0;
    skSlot_setAttachment(slot, a);
    return 1;
}
