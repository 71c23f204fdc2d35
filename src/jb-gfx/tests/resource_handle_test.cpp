// Records and handles: sharing, the order of retain and release, and the
// shared empty record that no count can delete.
#include <gtest/gtest.h>

#include "jb-gfx/JBGfxResource.h"

namespace {

// A record that tells when it dies.
struct WatchedRecord : JBGfxResource {
    explicit WatchedRecord(bool* died)
        : JBGfxResource(JBGFX_RESOURCE_TEXTURE, 7, JBGFX_STATUS_ALLOCATED, nullptr), mDied(died) {}
    ~WatchedRecord() override { *mDied = true; }
    bool* mDied;
};

TEST(JBGfxHandleTest, SharedRecordDiesWithItsLastHandle) {
    bool died = false;
    JBGfxHandle a(new WatchedRecord(&died));
    {
        JBGfxHandle b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_EQ(b.GetType(), (uint32_t)JBGFX_RESOURCE_TEXTURE);
        b = a;  // the record already held: nothing changes
        EXPECT_EQ(a->GetRefCount(), 2);
    }
    EXPECT_FALSE(died);
    JBGfxHandle moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved->GetRefCount(), 1);
    moved.Assign(moved.Get());
    EXPECT_FALSE(died);
    moved.Clear();
    EXPECT_TRUE(died);
}

TEST(JBGfxHandleTest, AssigningAnotherRecordReleasesTheOldOne) {
    bool firstDied = false, secondDied = false;
    JBGfxHandle h(new WatchedRecord(&firstDied));
    h = JBGfxHandle(new WatchedRecord(&secondDied));
    EXPECT_TRUE(firstDied);
    EXPECT_FALSE(secondDied);
    h.Clear();
    EXPECT_TRUE(secondDied);
}

TEST(JBGfxHandleTest, EmptyHandlesAndTheSharedEmptyRecord) {
    JBGfxHandle empty;
    EXPECT_EQ(empty.GetType(), 0u);
    EXPECT_EQ(empty.GetNativeName(), 0u);
    EXPECT_EQ(&empty.Resource(), &JBGfxResource::EMPTY);
    EXPECT_FALSE(JBGfxHandle::GetEmpty());
    {
        // Handing the shared record around and letting go of it never
        // deletes it, even when its count runs down to nothing.
        JBGfxHandle a(&JBGfxResource::EMPTY);
        JBGfxHandle b(&JBGfxResource::EMPTY);
    }
    JBGfxResource::EMPTY.Release();
    EXPECT_EQ(JBGfxResource::EMPTY.type, 0u);
    EXPECT_EQ(JBGfxResource::EMPTY.status, 0u);
    EXPECT_EQ(JBGfxResource::EMPTY.nativeName, 0u);
}

TEST(JBGfxHandleTest, DescriptorDefaultsAndReset) {
    JBGfxTextureDesc t;
    EXPECT_EQ(t.kind, (JGLEnum)JGL_TEXTURE_TARGET_2D);
    EXPECT_EQ(t.internalFormat, (JGLEnum)JGL_PIXEL_FORMAT_RGBA8);
    EXPECT_EQ(t.minFilter, (JGLEnum)JGL_SAMPLE_NEAREST);
    EXPECT_EQ(t.wrapR, (JGLEnum)JGL_WRAP_MODE_CLAMP);
    JBGfxBufferDesc b;
    EXPECT_EQ(b.target, (JGLEnum)JGL_BUFFER_TARGET_ARRAY);
    EXPECT_EQ(b.usage, (JGLEnum)JGL_BUFFER_USAGE_STATIC_DRAW);
    JBGfxFramebufferDesc f;
    EXPECT_EQ(f.color, 1u);
    JBGfxRenderbufferDesc r;
    EXPECT_EQ(r.usage, (JGLEnum)JGL_RENDERBUFFER_COLOR);
    EXPECT_EQ(r.internalFormat, (JGLEnum)JGL_PIXEL_FORMAT_RGBA);
    JBGfxShaderDesc s;
    EXPECT_EQ(s.shaderType, (JGLEnum)JGL_SHADER_TYPE_VERTEX);

    JBGfxHandle h(new JBGfxResource(JBGFX_RESOURCE_BUFFER, 9, JBGFX_STATUS_ALLOCATED, new JBGfxBufferDesc()));
    EXPECT_NE(h->Desc<JBGfxBufferDesc>(), nullptr);
    EXPECT_EQ(h->Desc<JBGfxTextureDesc>(), nullptr);
    h->Reset();
    EXPECT_EQ(h->type, 0u);
    EXPECT_EQ(h->status, 0u);
    EXPECT_EQ(h->nativeName, 9u);  // the name stays for diagnostics
}

}  // namespace
