// Graphics object records, their creation descriptors, handles and listeners.
//
// A JBGfxResource stands for one native graphics object. Graphics calls
// never pass native names: they pass records, which every backend reads its
// own name (or object) from. Records are shared through JBGfxHandle; the
// last handle deletes only the record and its descriptor, never the native
// object: that is deleted by JBGfx::Delete on the thread that owns the
// graphics context, so owners hand their handles to the resource
// bookkeeping before they let go.
//
// JBGfxResource::EMPTY stands for "no object" everywhere: binding it
// unbinds. It lives for the whole process and is never deleted, whatever
// its count says.
#pragma once

#include <cstdint>
#include <string>

#include "jb-core/JBRefCounted.h"
#include "jb-gfx/JGLEnum.h"

class JBCopyOnWrite;

enum JBGfxResourceType : uint32_t {
    JBGFX_RESOURCE_NONE = 0,
    JBGFX_RESOURCE_BUFFER = 1,
    JBGFX_RESOURCE_FRAMEBUFFER = 2,
    JBGFX_RESOURCE_PROGRAM = 3,
    JBGFX_RESOURCE_SHADER = 4,
    JBGFX_RESOURCE_TEXTURE = 5,
    JBGFX_RESOURCE_RENDERBUFFER = 6,
    JBGFX_RESOURCE_VERTEX_ARRAY = 7,
    JBGFX_RESOURCE_RESOURCE_STATE = 8,
    JBGFX_RESOURCE_DRAW_STATE = 9,
};

enum JBGfxResourceStatus : uint32_t {
    JBGFX_STATUS_EMPTY = 0,
    JBGFX_STATUS_ALLOCATED = 1,
    JBGFX_STATUS_WRAPPED = 2,
    JBGFX_STATUS_PENDING = 3,
};

// The native name a record has while it waits for its native object.
constexpr uint32_t JBGFX_PENDING_NAME = 0xFFFF;

// ---------------------------------------------------------------------------
// Creation descriptors: the parameters an object is created from, kept with
// its record for the backend and for diagnostics.

struct JBGfxDesc {
    virtual ~JBGfxDesc() = default;
    std::string name;
};

struct JBGfxBufferDesc : JBGfxDesc {
    JGLEnum target = JGL_BUFFER_TARGET_ARRAY;
    JGLEnum usage = JGL_BUFFER_USAGE_STATIC_DRAW;
    // Supplied by the buffer's owner; the OpenGL backends do not read them.
    uint64_t ownerValue0 = 0;
    uint64_t ownerValue1 = 0;
};

struct JBGfxFramebufferDesc : JBGfxDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t color = 1;
    uint8_t depth = 0;
    uint8_t stencil = 0;
};

struct JBGfxProgramDesc : JBGfxDesc {
    uint32_t value = 0;
    uint8_t flag0 = 0;
    uint8_t flag1 = 0;
};

struct JBGfxShaderDesc : JBGfxDesc {
    JGLEnum shaderType = JGL_SHADER_TYPE_VERTEX;
    uint32_t value = 0;
};

struct JBGfxTextureDesc : JBGfxDesc {
    JGLEnum kind = JGL_TEXTURE_TARGET_2D;
    JGLEnum internalFormat = JGL_PIXEL_FORMAT_RGBA8;
    JGLEnum magFilter = JGL_SAMPLE_NEAREST;
    JGLEnum minFilter = JGL_SAMPLE_NEAREST;
    uint32_t extraLevels = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t reserved = 0;
    JGLEnum wrapS = JGL_WRAP_MODE_CLAMP;
    JGLEnum wrapT = JGL_WRAP_MODE_CLAMP;
    JGLEnum wrapR = JGL_WRAP_MODE_CLAMP;
    uint32_t renderTarget = 0;
};

struct JBGfxRenderbufferDesc : JBGfxDesc {
    JGLEnum usage = JGL_RENDERBUFFER_COLOR;
    uint32_t reserved = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    JGLEnum internalFormat = JGL_PIXEL_FORMAT_RGBA;
};

struct JBGfxVertexArrayDesc : JBGfxDesc {
    uint32_t value = 0;
};

struct JBGfxStateDesc : JBGfxDesc {
    uint32_t value = 0;
};

// ---------------------------------------------------------------------------

class JBGfxResource : public JBRefCountedObject {
public:
    JBGfxResource() = default;
    JBGfxResource(uint32_t resourceType, uint32_t name, uint32_t resourceStatus, JBGfxDesc* ownedDesc)
        : type(resourceType), nativeName(name), status(resourceStatus), descriptor(ownedDesc) {}
    ~JBGfxResource() override;
    JBGfxResource(const JBGfxResource&) = delete;
    JBGfxResource& operator=(const JBGfxResource&) = delete;

    // Deletes at 0, except the shared empty record.
    void OnRelease(uint32_t count) override;

    // Forgets the native object without deleting it: type and status 0.
    void Reset() {
        type = JBGFX_RESOURCE_NONE;
        status = JBGFX_STATUS_EMPTY;
    }

    // The descriptor as its concrete kind (null when the record has none).
    template <class D>
    const D* Desc() const {
        return dynamic_cast<const D*>(descriptor);
    }

    static JBGfxResource EMPTY;

    uint32_t type = JBGFX_RESOURCE_NONE;
    uint32_t nativeName = 0;
    uint32_t status = JBGFX_STATUS_EMPTY;
    JBRefCountedObject* nativeObject = nullptr;  // backends with objects rather than names
    JBGfxDesc* descriptor = nullptr;             // owned
};

// A strong reference to a record.
class JBGfxHandle {
public:
    JBGfxHandle() noexcept = default;
    explicit JBGfxHandle(JBGfxResource* record) { Assign(record); }
    JBGfxHandle(const JBGfxHandle& other) { Assign(other.mRecord); }
    JBGfxHandle(JBGfxHandle&& other) noexcept : mRecord(other.mRecord) { other.mRecord = nullptr; }
    JBGfxHandle& operator=(const JBGfxHandle& other) {
        Assign(other.mRecord);
        return *this;
    }
    JBGfxHandle& operator=(JBGfxHandle&& other) noexcept;
    ~JBGfxHandle() { Clear(); }

    // Retains the new record, then releases the old one; the record already
    // held is left as it is.
    void Assign(JBGfxResource* record);
    void Clear();

    JBGfxResource* Get() const { return mRecord; }
    JBGfxResource* operator->() const { return mRecord; }
    explicit operator bool() const { return mRecord != nullptr; }
    // The record to hand to a graphics call: the shared empty one when none.
    JBGfxResource& Resource() const { return mRecord ? *mRecord : JBGfxResource::EMPTY; }
    uint32_t GetType() const { return mRecord ? mRecord->type : JBGFX_RESOURCE_NONE; }
    uint32_t GetNativeName() const { return mRecord ? mRecord->nativeName : 0; }

    // One shared empty handle, handed out where a handle cannot be made.
    static const JBGfxHandle& GetEmpty();

private:
    JBGfxResource* mRecord = nullptr;
};

// Receives the results of graphics commands, with the value the caller
// handed over with the command.
class JBGfxListener : public virtual JBRefCountedObject {
public:
    virtual void OnGfxEvent(uint32_t event, uintptr_t user);
    virtual void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user);
    virtual void OnUniformLocation(uint32_t location, uintptr_t user);
    virtual void OnUniformBlockIndex(uint32_t index, uintptr_t user);
    ~JBGfxListener() override;
};
