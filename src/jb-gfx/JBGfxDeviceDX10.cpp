// The Direct3D 10 device and its immediate command interface.
//
// Sections: tables; the device; objects (allocate, delete, attach);
// bindings; buffers and textures; shaders and programs; pipeline state;
// frame buffers, clears and draws; read-back.
#include "jb-gfx/JBGfxDeviceDX10.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "jb-gfx/JBGfxDX10ShaderSources.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

// Texture units the interface can record. BindTexture ignores a unit at or past this number.
constexpr uint32_t kUnits = 32;
// The highest constant buffer index accepted. The binding table has one slot more than this, so
// that index 32 itself fits.
constexpr uint32_t kBindings = 32;
// Units handed to the device at a draw, the same number as GetCap reports. Textures recorded on
// units 16 to 31 stay recorded and do not reach the device.
constexpr uint32_t kBoundUnits = 16;

// The record's object as its class. A prop's draw takes a few of these (its
// draw state, twice over), and the full cast down from the counted base, a
// virtual one, walks the class tree each time: an object of exactly the
// class asked for is instead found at the distance from its counted base
// that every object of that class has, learnt from the first full cast.
template <class T>
T* Object(JBGfxResource& r) {
    JBRefCountedObject* object = r.nativeObject;
    if (!object) return nullptr;
    // One distance for each class T, since the static belongs to the instantiation. PTRDIFF_MAX
    // marks it as not learnt yet.
    static std::atomic<ptrdiff_t> distance{PTRDIFF_MAX};
    // The shortcut needs the exact class: in a class derived from T the virtual base may lie at
    // another distance, and the subtraction would then give a wrong pointer.
    const bool exact = typeid(*object) == typeid(T);
    if (exact) {
        const ptrdiff_t known = distance.load(std::memory_order_relaxed);
        if (known != PTRDIFF_MAX) return reinterpret_cast<T*>(reinterpret_cast<char*>(object) - known);
    }
    // An object of an unrelated class gives null here, so callers treat a record of the wrong kind
    // as one without an object.
    T* cast = dynamic_cast<T*>(object);
    // Relaxed order is enough: threads that race here store the same number, and no other data is
    // published through it.
    if (exact && cast)
        distance.store(reinterpret_cast<char*>(object) - reinterpret_cast<char*>(cast), std::memory_order_relaxed);
    return cast;
}

// Relies on the blend factors being consecutive values of the enumeration, from DST_ALPHA to ZERO.
// FromNativeEnum walks the same range.
bool IsBlendFactor(JGLEnum value) { return value >= JGL_BLEND_FACTOR_DST_ALPHA && value <= JGL_BLEND_FACTOR_ZERO; }

// A value that is no blend factor becomes ZERO. ToNativeEnum therefore checks the range first, so
// that such a value does not come out as a real factor.
D3D10_BLEND ColourFactor(JGLEnum f) {
    switch (f) {
        case JGL_BLEND_FACTOR_DST_ALPHA: return D3D10_BLEND_DEST_ALPHA;
        case JGL_BLEND_FACTOR_DST_COLOR: return D3D10_BLEND_DEST_COLOR;
        case JGL_BLEND_FACTOR_ONE: return D3D10_BLEND_ONE;
        case JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA: return D3D10_BLEND_INV_DEST_ALPHA;
        case JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR: return D3D10_BLEND_INV_DEST_COLOR;
        case JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA: return D3D10_BLEND_INV_SRC_ALPHA;
        case JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR: return D3D10_BLEND_INV_SRC_COLOR;
        case JGL_BLEND_FACTOR_SRC_ALPHA: return D3D10_BLEND_SRC_ALPHA;
        case JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE: return D3D10_BLEND_SRC_ALPHA_SAT;
        case JGL_BLEND_FACTOR_SRC_COLOR: return D3D10_BLEND_SRC_COLOR;
        default: return D3D10_BLEND_ZERO;
    }
}

// Alpha blending has no colour factors: each becomes its alpha counterpart.
D3D10_BLEND AlphaFactor(JGLEnum f) {
    switch (f) {
        case JGL_BLEND_FACTOR_DST_COLOR: return D3D10_BLEND_DEST_ALPHA;
        case JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR: return D3D10_BLEND_INV_DEST_ALPHA;
        case JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR: return D3D10_BLEND_INV_SRC_ALPHA;
        case JGL_BLEND_FACTOR_SRC_COLOR: return D3D10_BLEND_SRC_ALPHA;
        // The remaining factors have no colour in them and mean the same for alpha, so they share
        // the colour table.
        default: return ColourFactor(f);
    }
}

// Anything but the four named modes adds, which is the usual blending.
D3D10_BLEND_OP BlendOp(JGLEnum mode) {
    switch (mode) {
        case JGL_BLEND_MODE_MAX: return D3D10_BLEND_OP_MAX;
        case JGL_BLEND_MODE_MIN: return D3D10_BLEND_OP_MIN;
        case JGL_BLEND_MODE_REVERSE_SUBTRACT: return D3D10_BLEND_OP_REV_SUBTRACT;
        case JGL_BLEND_MODE_SUBTRACT: return D3D10_BLEND_OP_SUBTRACT;
        default: return D3D10_BLEND_OP_ADD;
    }
}

// The rasterizer keeps clockwise front faces, so the engine's back faces
// are the rasterizer's front faces.
D3D10_CULL_MODE CullMode(JGLEnum face) {
    switch (face) {
        case JGL_CULL_ALL:
        case JGL_CULL_BACK: return D3D10_CULL_FRONT;
        case JGL_CULL_FRONT: return D3D10_CULL_BACK;
        default: return D3D10_CULL_NONE;
    }
}

// Depth and stencil comparisons share this table because Direct3D has one enumeration for both. An
// unknown value gives NEVER, which lets nothing pass.
D3D10_COMPARISON_FUNC Comparison(JGLEnum f) {
    switch (f) {
        case JGL_DEPTH_ALWAYS:
        case JGL_STENCIL_ALWAYS: return D3D10_COMPARISON_ALWAYS;
        case JGL_DEPTH_EQUAL:
        case JGL_STENCIL_EQUAL: return D3D10_COMPARISON_EQUAL;
        case JGL_DEPTH_LESS:
        case JGL_STENCIL_LESS: return D3D10_COMPARISON_LESS;
        case JGL_DEPTH_LEQUAL:
        case JGL_STENCIL_LEQUAL: return D3D10_COMPARISON_LESS_EQUAL;
        case JGL_DEPTH_GEQUAL:
        case JGL_STENCIL_GEQUAL: return D3D10_COMPARISON_GREATER_EQUAL;
        case JGL_DEPTH_GREATER:
        case JGL_STENCIL_GREATER: return D3D10_COMPARISON_GREATER;
        case JGL_DEPTH_NOTEQUAL:
        case JGL_STENCIL_NOTEQUAL: return D3D10_COMPARISON_NOT_EQUAL;
        default: return D3D10_COMPARISON_NEVER;
    }
}

// The plain names are crossed between the two APIs: DECR here stops at 0, which Direct3D calls
// DECR_SAT, while Direct3D's DECR wraps from 0 to 255. The INCR pair is crossed in the same way at
// the upper end.
D3D10_STENCIL_OP StencilOperation(JGLEnum op) {
    switch (op) {
        case JGL_STENCIL_OP_DECR: return D3D10_STENCIL_OP_DECR_SAT;
        case JGL_STENCIL_OP_DECR_WRAP: return D3D10_STENCIL_OP_DECR;
        case JGL_STENCIL_OP_INCR: return D3D10_STENCIL_OP_INCR_SAT;
        case JGL_STENCIL_OP_INCR_WRAP: return D3D10_STENCIL_OP_INCR;
        case JGL_STENCIL_OP_INVERT: return D3D10_STENCIL_OP_INVERT;
        case JGL_STENCIL_OP_KEEP: return D3D10_STENCIL_OP_KEEP;
        case JGL_STENCIL_OP_REPLACE: return D3D10_STENCIL_OP_REPLACE;
        default: return D3D10_STENCIL_OP_ZERO;
    }
}

// Fans and line loops have no Direct3D 10 topology. The draw calls send them to DrawExpanded
// before they would reach this table, where they would fall to the point list.
D3D10_PRIMITIVE_TOPOLOGY Topology(JGLEnum primitive) {
    switch (primitive) {
        case JGL_PRIM_LINE_STRIP: return D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP;
        case JGL_PRIM_LINES: return D3D10_PRIMITIVE_TOPOLOGY_LINELIST;
        case JGL_PRIM_TRIANGLE_STRIP: return D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
        case JGL_PRIM_TRIANGLES: return D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        default: return D3D10_PRIMITIVE_TOPOLOGY_POINTLIST;
    }
}

// The lower bound is applied last, so it wins if the bounds cross.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

// The bytes a data argument holds from its offset on (0 without a buffer).
const void* DataAt(JBSharedConstBuffer* data, uint64_t offset, uint64_t length) {
    // Null stands for no buffer as well as for a range the buffer does not wholly hold, so callers
    // need one test.
    if (!data || !data->GetConstBuffer()) return nullptr;
    uint64_t size = data->GetSize();
    // Written as a subtraction so that a huge length cannot overflow a sum. With 100 bytes and
    // offset 60, a length of 40 passes and 41 gives null.
    if (offset > size || length > size - offset) return nullptr;
    return static_cast<const uint8_t*>(data->GetConstBuffer()) + offset;
}

// Whether a state resource carries a name of its own (and so its own object).
bool Named(const JBGfxResource& r) { return r.descriptor && !r.descriptor->name.empty(); }

// The one object the unnamed states of a kind share, made (and retained by
// the device) on first use.
template <class State>
State* SharedUnnamed(State*& slot) {
    // The reference taken here belongs to the slot. A record that gets the object takes its own,
    // so the object outlives the last record and the slot stays valid until the destructor
    // releases it.
    if (!slot) {
        slot = new State(nullptr);
        slot->Retain();
    }
    return slot;
}

}  // namespace

// ---------------------------------------------------------------------------
// The device

JBGfxDeviceDX10::JBGfxDeviceDX10() : mDefaultFramebuffer(new JBDX10Framebuffer(nullptr)) {
    JB_RTTI_INIT(RTTIBase);
    // The device's own reference, given back in the destructor. Bindings hold the frame buffer by
    // plain pointer and rely on this one.
    mDefaultFramebuffer->Retain();
    mDefaultFramebuffer->bindAll = false;
}

JBGfxDeviceDX10::~JBGfxDeviceDX10() {
    mUniformPool.reset();
    mDefaultFramebuffer->Release();
}

// The device remembers the latest interface so that EndFrame can carry out its waiting frame
// buffer work; ownership goes to the caller.
JBGfx* JBGfxDeviceDX10::CreateImmediate() {
    mImmediate = new JBGfxImmediateDX10(this, mDevice);
    return mImmediate;
}

// The reverse of ToNativeEnum, found by trying the factors one after another. 0 means no match,
// and it cannot be mistaken for a factor because Direct3D's blend values start at 1.
JGLEnum JBGfxDeviceDX10::FromNativeEnum(uint32_t native) {
    for (JGLEnum f = JGL_BLEND_FACTOR_DST_ALPHA; f <= JGL_BLEND_FACTOR_ZERO; ++f)
        if (static_cast<uint32_t>(ColourFactor(f)) == native) return f;
    return 0;
}

// Translates blend factors; 0 is the answer for anything else, and differs from the native value
// of the ZERO factor, which is 1.
uint32_t JBGfxDeviceDX10::ToNativeEnum(JGLEnum value) {
    return IsBlendFactor(value) ? static_cast<uint32_t>(ColourFactor(value)) : 0u;
}

// Fixed answers that ask nothing of the driver. The 16 units must agree with kBoundUnits, or
// textures on units reported here would not be bound. An unknown key gives 0.
uint32_t JBGfxDeviceDX10::GetCap(JGLEnum key) {
    if (key == JGL_CAPS_MAX_TEXTURE_SIZE) return 4096;
    if (key == JGL_CAPS_MAX_TEXTURE_UNITS) return 16;
    return 0;
}

// Goes through local pointers because the source table hands out static texts, which are then
// copied into the caller's strings. A kind past the last leaves both strings empty.
void JBGfxDeviceDX10::GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) {
    const char* v = "";
    const char* f = "";
    JBGfxDX10BuiltinSources(kind, v, f);
    vertex = v;
    fragment = f;
}

// Must run on the thread that draws the frames: the calling thread is recorded here, and
// OnFrameThread measures later draws and clears against it.
void JBGfxDeviceDX10::CreateBufferPool() {
    mUniformPool.reset(new JBDX10BufferPool());
    mFrameThread.store(std::this_thread::get_id());
}

// Tells whether the caller may draw, and counts and reports the refusals. Clear and the draw calls
// ask it before touching any state, so a refused call leaves the interface as it was.
bool JBGfxDeviceDX10::OnFrameThread(const char* method) {
    const std::thread::id frame = mFrameThread.load();
    // A default id means that no frame thread was recorded yet; any thread is then accepted.
    if (frame == std::thread::id() || frame == std::this_thread::get_id()) return true;
    // fetch_add returns the count before the addition, so the first refusal is number 1, and
    // threads refused at the same moment get different numbers.
    const uint64_t refused = mRefusedOffThread.fetch_add(1) + 1;
    // The first one, then at each power of ten.
    uint64_t mark = 1;
    while (mark < refused) mark *= 10;
    // The loop stops at the first power of ten not below the count. Refusal 7 stops at 10 and
    // stays silent, refusal 10 stops at 10 and is printed, so a script drawing each frame does not
    // flood the log.
    if (mark == refused)
        jb_printf(
            "JBGfxImmediateDX10::%s: called on a thread other than the one that draws the frames (in the "
            "two-thread loop, a script drawing on the update thread): nothing is drawn; draw from a render "
            "function, or with RUDODraw, whose calls there are recorded for the next frame (%llu refused so "
            "far)\n",
            method, static_cast<unsigned long long>(refused));
    return false;
}

void JBGfxDeviceDX10::SetDefaultFramebufferTarget(ID3D10RenderTargetView* view, ID3D10Texture2D* backBuffer) {
    mDefaultFramebuffer->SetDefaultTarget(view, backBuffer);
}

// While the default frame buffer is bound, the viewport and scissor box are turned from bottom-up
// to top-down with this height.
void JBGfxDeviceDX10::SetDefaultFramebufferSize(uint32_t width, uint32_t height) {
    mDefaultFramebuffer->width = width;
    mDefaultFramebuffer->height = height;
}

// A frame buffer change or clear that no draw has followed is carried out first, so that it still
// belongs to the frame that asked for it. The uniform pool moves on after that.
void JBGfxDeviceDX10::EndFrame() {
    if (mImmediate) mImmediate->ApplyFramebuffer();
    if (mUniformPool) mUniformPool->NextFrame();
    ++mFrameCounter;
}

// ---------------------------------------------------------------------------
// Objects

JBGfxImmediateDX10::JBGfxImmediateDX10(JBGfxDeviceDX10* owner, ID3D10Device* device)
    : mOwner(owner), mDevice(device), mUnits(kUnits, nullptr), mBindings(kBindings + 1) {
    // Without a device there is no default texture, and BindTexture may then record null. The
    // texture is a single opaque blue pixel, which makes a draw without its texture easy to
    // notice.
    if (mDevice) {
        const uint8_t blue[4] = {0, 0, 255, 255};
        mDefaultTexture = new JBDX10Texture(mDevice, 1, 1, blue);
        mDefaultTexture->Retain();
    }
}

// Releases what this interface owns: the default texture, the two shared unnamed states, the
// list's draw states and the loose pipeline objects. The current bindings are plain pointers
// without a reference, so they are not released here.
JBGfxImmediateDX10::~JBGfxImmediateDX10() {
    if (mDefaultTexture) mDefaultTexture->Release();
    if (mSharedResourceState) mSharedResourceState->Release();
    if (mUnfrozenDrawState) mUnfrozenDrawState->Release();
    for (SharedDrawState& shared : mSharedDrawStates) shared.state->Release();
    JBDX10Release(mLooseRasterizerState);
    JBDX10Release(mLooseBlendState);
    JBDX10Release(mLooseDepthStencilState);
    JBDX10Release(mExpandedIndices);
}

// Makes the backend object for a record of the given type and stores it with one reference, which
// Delete gives back. An unknown type, or a texture without a device, leaves the record reset.
void JBGfxImmediateDX10::Allocate(JBGfxResource& r) {
    r.nativeName = 0;
    r.status = JBGFX_STATUS_ALLOCATED;
    JBDX10Resource* made = nullptr;
    switch (r.type) {
        case JBGFX_RESOURCE_BUFFER: made = new JBDX10Buffer(mOwner, r.Desc<JBGfxBufferDesc>()); break;
        case JBGFX_RESOURCE_FRAMEBUFFER: made = new JBDX10Framebuffer(r.Desc<JBGfxFramebufferDesc>()); break;
        case JBGFX_RESOURCE_PROGRAM: made = new JBDX10ShaderProgram(r.Desc<JBGfxProgramDesc>()); break;
        case JBGFX_RESOURCE_SHADER: made = new JBDX10Shader(r.Desc<JBGfxShaderDesc>()); break;
        case JBGFX_RESOURCE_TEXTURE:
            if (mDevice) made = new JBDX10Texture(mDevice, r.Desc<JBGfxTextureDesc>());
            break;
        case JBGFX_RESOURCE_RENDERBUFFER:
            if (mDevice) made = new JBDX10Texture(mDevice, r.Desc<JBGfxRenderbufferDesc>());
            break;
        case JBGFX_RESOURCE_VERTEX_ARRAY: made = new JBDX10VertexArray(r.descriptor); break;
        case JBGFX_RESOURCE_RESOURCE_STATE:
            // A resource state is only recorded: the unnamed ones (one per
            // drawn prop) share one object.
            made = Named(r) ? new JBDX10ResourceState(r.descriptor) : SharedUnnamed(mSharedResourceState);
            break;
        case JBGFX_RESOURCE_DRAW_STATE:
            // An unnamed draw state (one per drawn prop) shares the unfrozen
            // object until its first draw, and a frozen one after it.
            made = Named(r) ? new JBDX10DrawState(r.descriptor) : SharedUnnamed(mUnfrozenDrawState);
            break;
        default: break;
    }
    if (!made) {
        r.Reset();
        return;
    }
    // The record's own reference. For a shared unnamed state it comes on top of the slot's, so ten
    // unnamed records hold ten references beside the one that keeps the object alive.
    made->Retain();
    r.nativeObject = made;
    // A running number rather than a driver handle; it is taken by successful allocations alone.
    r.nativeName = ++mAllocationCounter;
}

// Gives back the record's reference and removes the object from the current bindings. A record
// with the status WRAPPED, as GetCurrentFramebufferTo makes, owns no reference and is merely
// reset.
void JBGfxImmediateDX10::Delete(JBGfxResource& r) {
    if (r.type >= JBGFX_RESOURCE_BUFFER && r.type <= JBGFX_RESOURCE_DRAW_STATE && r.status == JBGFX_STATUS_ALLOCATED &&
        r.nativeObject) {
        JBRefCountedObject* object = r.nativeObject;
        // The interface remembers the address of this record in order to freeze it at the next
        // draw. That address must go with the record, or the freeze would write to a record no
        // longer in use.
        if (&r == mDrawStateRecord) {
            mDrawStateRecord = nullptr;
            // With its record gone, the unfrozen state has nothing to be frozen for, so the next
            // draw falls back to the program and the loose settings.
            if (mDrawState == mUnfrozenDrawState) mDrawState = nullptr;
        }
        if (r.type == JBGFX_RESOURCE_DRAW_STATE && (!r.descriptor || r.descriptor->name.empty())) {
            // An unnamed draw state's object is shared: it goes (and the
            // bindings forget it) with the last record holding it.
            JBDX10DrawState* shared = Object<JBDX10DrawState>(r);
            // Cleared before the reference is given back, so that the record does not name an
            // object that may be gone.
            r.nativeObject = nullptr;
            r.Reset();
            if (shared && shared != mUnfrozenDrawState) {
                // A count of 1 means that this record is the last holder. That happens for a state
                // that never entered the list, since a listed one has the list's reference too.
                // The binding is dropped while the object still exists.
                if (shared->GetRefCount() == 1 && mDrawState == shared) mDrawState = nullptr;
                shared->Release();
                PruneSharedDrawState(shared);  // compares the address only, unless the list holds it
            } else if (shared) {
                // The interface's own reference keeps the unfrozen object alive for later records.
                shared->Release();
            }
            return;
        }
        // The current bindings hold no reference: forget the object there so
        // that no later draw reaches it once it is gone.
        auto forget = [object](auto*& bound) {
            if (bound && static_cast<JBRefCountedObject*>(bound) == object) bound = nullptr;
        };
        forget(mRenderbuffer);
        forget(mFramebuffer);
        forget(mProgram);
        forget(mArrayBuffer);
        forget(mElementBuffer);
        forget(mUniformBuffer);
        forget(mVertexArray);
        forget(mDrawState);
        forget(mResourceState);
        // mTexture0 repeats the texture of unit 0, so it has to be forgotten along with the units
        // below.
        forget(mTexture0);
        for (JBDX10Texture*& unit : mUnits) forget(unit);
        for (JBDX10BufferBinding& b : mBindings) forget(b.buffer);
        // A null frame buffer would make ApplyFramebuffer do nothing, so drawing goes back to the
        // default one, which must then be bound again.
        if (!mFramebuffer) {
            mFramebuffer = mOwner->GetDefaultFramebuffer();
            mDirty |= JBDX10_DIRTY_FRAMEBUFFER;
        }
        // Comes after the bindings were cleared, since this may be the last reference. A shared
        // resource state survives it through the interface's own reference.
        object->Release();
    }
    r.nativeObject = nullptr;
    r.Reset();
}

// Lends the bound frame buffer without taking a reference. The WRAPPED status is what keeps Delete
// from giving back one that was never taken.
void JBGfxImmediateDX10::GetCurrentFramebufferTo(JBGfxResource& framebuffer) {
    framebuffer.type = JBGFX_RESOURCE_FRAMEBUFFER;
    framebuffer.status = JBGFX_STATUS_WRAPPED;
    framebuffer.nativeObject = mFramebuffer;
}

// A stage whose record has no shader passes null in its place, so the five slots keep a fixed
// order: vertex, fragment, geometry, tessellation evaluation, tessellation control.
void JBGfxImmediateDX10::AttachShaders(JBGfxResource& program, JBGfxResource& vertex, JBGfxResource& fragment,
                                       JBGfxResource& geometry, JBGfxResource& tessEvaluation,
                                       JBGfxResource& tessControl) {
    JBDX10ShaderProgram* p = Object<JBDX10ShaderProgram>(program);
    if (!p) return;
    JBDX10Shader* const shaders[5] = {Object<JBDX10Shader>(vertex), Object<JBDX10Shader>(fragment),
                                      Object<JBDX10Shader>(geometry), Object<JBDX10Shader>(tessEvaluation),
                                      Object<JBDX10Shader>(tessControl)};
    p->SetShaders(shaders);
}

// COLOR is another name for COLOR0. The numbered attachments are consecutive, so the slot is the
// distance from COLOR0: COLOR3 gives 3. Depth, stencil and the combined attachment share the
// single depth-stencil slot.
void JBGfxImmediateDX10::FramebufferRenderbuffer(JBGfxResource& framebuffer, JGLEnum attachment,
                                                 JBGfxResource& renderbuffer) {
    JBDX10Framebuffer* fb = Object<JBDX10Framebuffer>(framebuffer);
    if (!fb) return;
    // A record without a texture gives null, which is passed on as the attachment.
    JBDX10Texture* texture = Object<JBDX10Texture>(renderbuffer);
    if (attachment == JGL_FRAMEBUFFER_ATTACHMENT_COLOR || attachment == JGL_FRAMEBUFFER_ATTACHMENT_COLOR0) {
        fb->SetColorAttachment(texture, 0);
    } else if (attachment >= JGL_FRAMEBUFFER_ATTACHMENT_COLOR1 && attachment <= JGL_FRAMEBUFFER_ATTACHMENT_COLOR7) {
        fb->SetColorAttachment(texture, attachment - JGL_FRAMEBUFFER_ATTACHMENT_COLOR0);
    } else if (attachment == JGL_FRAMEBUFFER_ATTACHMENT_DEPTH ||
               attachment == JGL_FRAMEBUFFER_ATTACHMENT_DEPTH_STENCIL ||
               attachment == JGL_FRAMEBUFFER_ATTACHMENT_STENCIL) {
        fb->SetDepthStencilAttachment(texture);
    }
}

// Turns attachment names into slot numbers for the frame buffer. At most eight names are read, the
// number of render targets Direct3D 10 has.
void JBGfxImmediateDX10::DrawBuffers(JBGfxResource& framebuffer, const JGLEnum* attachments, uint32_t count) {
    JBDX10Framebuffer* fb = Object<JBDX10Framebuffer>(framebuffer);
    if (!fb) return;
    // Draw slot k (the pixel shader's SV_Target k) writes the k-th named
    // attachment, as fragment output k does in OpenGL.
    int32_t slots[8];
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && n < 8 && attachments; ++i) {
        JGLEnum a = attachments[i];
        // A name that is no colour attachment keeps its place as -1 instead of being skipped.
        // COLOR2, some other value, COLOR0 becomes 2, -1, 0, so output 2 still writes attachment
        // 0.
        int32_t index = -1;
        if (a == JGL_FRAMEBUFFER_ATTACHMENT_COLOR || a == JGL_FRAMEBUFFER_ATTACHMENT_COLOR0) index = 0;
        else if (a >= JGL_FRAMEBUFFER_ATTACHMENT_COLOR1 && a <= JGL_FRAMEBUFFER_ATTACHMENT_COLOR7)
            index = static_cast<int32_t>(a - JGL_FRAMEBUFFER_ATTACHMENT_COLOR0);
        slots[n++] = index;
    }
    fb->SetDrawBuffers(slots, n);
    // The bound frame buffer must be bound again for the new targets to count. Another one picks
    // them up when BindFramebuffer switches to it.
    if (fb == mFramebuffer) mDirty |= JBDX10_DIRTY_FRAMEBUFFER;
}

// Textures and renderbuffers are both JBDX10Texture objects, so one path attaches either. The mip
// level argument is not used.
void JBGfxImmediateDX10::FramebufferTexture2D(JBGfxResource& framebuffer, JGLEnum attachment, JBGfxResource& texture,
                                              int32_t) {
    FramebufferRenderbuffer(framebuffer, attachment, texture);
}

// ---------------------------------------------------------------------------
// Bindings

void JBGfxImmediateDX10::ActiveTexture(uint32_t unit) { mActiveUnit = unit; }

// Remembers the buffer for a later call: VertexAttribPointer takes the array buffer and
// DrawElements the element buffer. A record without an object clears the binding.
void JBGfxImmediateDX10::BindBuffer(JGLEnum target, JBGfxResource& buffer) {
    JBDX10Buffer* b = Object<JBDX10Buffer>(buffer);
    if (target == JGL_BUFFER_TARGET_ARRAY) mArrayBuffer = b;
    if (target == JGL_BUFFER_TARGET_ELEMENT_ARRAY) mElementBuffer = b;
    if (target == JGL_BUFFER_TARGET_UNIFORM) mUniformBuffer = b;
}

// Records the buffer for its register and widens the range that the next draw sends. The target,
// offset and size are not used.
void JBGfxImmediateDX10::BindBufferRange(JGLEnum, uint32_t index, JBGfxResource& buffer, uint64_t, uint64_t) {
    if (index > kBindings) return;
    mBindings[index] = JBDX10BufferBinding{Object<JBDX10Buffer>(buffer), index};
    // The first binding since the last draw starts the range afresh at 1 to 0, an empty range.
    // Binding index 3 makes it 1 to 3, and binding index 0 makes it 0 to 0, so the bound index
    // lies inside either way.
    if (!mBindingsPending) {
        mFirstBinding = 1;
        mHighestBinding = 0;
    }
    mBindingsPending = true;
    mFirstBinding = std::min(mFirstBinding, index);
    mHighestBinding = std::max(mHighestBinding, index);
}

void JBGfxImmediateDX10::BindFramebuffer(JGLEnum, JBGfxResource& framebuffer) {
    JBDX10Framebuffer* fb = Object<JBDX10Framebuffer>(framebuffer);
    // A record without a frame buffer stands for the default one, as name 0 does in OpenGL.
    if (!fb) fb = mOwner->GetDefaultFramebuffer();
    if (fb == mFramebuffer) return;
    // Waiting clears were asked for the old frame buffer. They must run before the pointer
    // changes, or they would clear the new one.
    if (mPendingClears) ApplyFramebuffer();
    mFramebuffer = fb;
    mDirty |= JBDX10_DIRTY_FRAMEBUFFER;
}

void JBGfxImmediateDX10::BindRenderbuffer(JBGfxResource& renderbuffer) {
    mRenderbuffer = Object<JBDX10Texture>(renderbuffer);
}

void JBGfxImmediateDX10::BindTexture(JBGfxResource& texture) {
    JBDX10Texture* t = Object<JBDX10Texture>(texture);
    // A record without a texture binds the default one, so that sampling the unit does not show
    // whatever the device had there before.
    if (!t) t = mDefaultTexture;
    // ActiveTexture accepts any number, so the range is checked here, before the number is used as
    // an index.
    if (mActiveUnit >= kUnits) return;
    mUnits[mActiveUnit] = t;
    // Kept apart because TexSubImage2D writes to the texture of unit 0, whichever unit is active.
    if (mActiveUnit == 0) mTexture0 = t;
}

void JBGfxImmediateDX10::BindVertexArray(JBGfxResource& vertexArray) {
    JBDX10VertexArray* a = Object<JBDX10VertexArray>(vertexArray);
    // The input layout follows the vertices the array describes.
    if (a != mVertexArray) mDirty |= JBDX10_DIRTY_DRAW_STATE;
    mVertexArray = a;
}

// Makes the state current for the next draw. An unnamed state that was never drawn still has the
// shared unfrozen object, and gets its real one in ApplyDrawState.
bool JBGfxImmediateDX10::SetDrawState(JBGfxResource& drawState) {
    JBDX10DrawState* s = Object<JBDX10DrawState>(drawState);
    // Freezing replaces the object inside the record, so the record's address is needed as well.
    // It must stay valid until the draw, or until Delete forgets it.
    mDrawStateRecord = s && s == mUnfrozenDrawState ? &drawState : nullptr;
    // Another draw state must be applied at the next draw even when no
    // setter changed anything since the last one (and one not frozen yet
    // is frozen there).
    if (s != mDrawState || s == mUnfrozenDrawState) mDirty |= JBDX10_DIRTY_DRAW_STATE;
    mDrawState = s;
    return true;
}

// Tells whether a draw with the second state would set the same pipeline as one with the first, so
// that a caller can join the two. It may freeze either record on the way.
bool JBGfxImmediateDX10::DrawsAlike(JBGfxResource& drawn, JBGfxResource& next) {
    // Two records of one frozen object (props frozen from the same settings,
    // asked once per prop drawn): built already, and for the scissor switch
    // of now, freezing would change nothing of it, so the answer needs no
    // more than one look at the object.
    if (drawn.nativeObject && drawn.nativeObject == next.nativeObject && mDevice) {
        const JBDX10DrawState* s = Object<JBDX10DrawState>(drawn);
        // The scissor switch is compared because a state already built still follows it when Build
        // runs again. With a different switch the slower path below does that work first.
        if (s && s != mUnfrozenDrawState && s->built && s->rasterizerDesc.ScissorEnable == mRasterizer.ScissorEnable)
            return true;
    }
    // Both records must have a draw state, and without a device none can be built, so the answer
    // is then no.
    if (!Object<JBDX10DrawState>(drawn) || !Object<JBDX10DrawState>(next) || !mDevice) return false;
    if (&drawn == &next) return true;
    // Either one not drawn yet would be frozen from these settings at its
    // first draw: frozen here, each is what a draw now would apply.
    JBDX10DrawState* a = Frozen(drawn);
    JBDX10DrawState* b = Frozen(next);
    if (!a || !b) return false;
    // Records frozen from equal settings usually share one object, which the address shows. Named
    // states have objects of their own and need the full comparison.
    return a == b || a->DrawsLike(*b);
}

// Returns the record's state ready for use. A named or already frozen one is built in place. A
// record still on the unfrozen object gets a state found by the current settings, or a new one, so
// props drawn alike share a single object.
JBDX10DrawState* JBGfxImmediateDX10::Frozen(JBGfxResource& record) {
    JBDX10DrawState* s = Object<JBDX10DrawState>(record);
    if (!s || !mDevice) return s;
    if (s != mUnfrozenDrawState) {
        s->Build(mDevice, mProgram, mFramebuffer, mDepthStencil, mRasterizer, mBlend, mStencilReference, &mStates);
        return s;
    }
    JBDX10DrawState* frozen = nullptr;
    for (SharedDrawState& e : mSharedDrawStates) {
        // The settings are compared byte for byte, padding included. That is why a new entry is
        // filled with memcpy further down: a member-wise copy need not carry the padding, and an
        // equal entry could then be missed.
        if (e.program == mProgram && e.stencilReference == mStencilReference &&
            std::memcmp(&e.depthStencil, &mDepthStencil, sizeof mDepthStencil) == 0 &&
            std::memcmp(&e.rasterizer, &mRasterizer, sizeof mRasterizer) == 0 &&
            std::memcmp(&e.blend, &mBlend, sizeof mBlend) == 0) {
            frozen = e.state;
            break;
        }
    }
    if (!frozen) {
        frozen = new JBDX10DrawState(nullptr);
        // With the list full, the state is still made but not listed. This record alone holds it,
        // and a later record with the same settings gets a state of its own.
        if (mSharedDrawStates.size() < JBDX10StateCache::kLimit) {
            SharedDrawState e;
            e.program = mProgram;
            std::memcpy(&e.depthStencil, &mDepthStencil, sizeof mDepthStencil);
            std::memcpy(&e.rasterizer, &mRasterizer, sizeof mRasterizer);
            std::memcpy(&e.blend, &mBlend, sizeof mBlend);
            e.stencilReference = mStencilReference;
            e.state = frozen;
            // The list's reference. With two records drawing from the state the count is 3, and
            // PruneSharedDrawState drops the entry once the count is back to 1.
            frozen->Retain();
            mSharedDrawStates.push_back(e);
        }
    }
    // Built (or, when found, following the scissor switch) from the
    // settings it is found by.
    frozen->Build(mDevice, mProgram, mFramebuffer, mDepthStencil, mRasterizer, mBlend, mStencilReference, &mStates);
    // The record changes objects: it takes a reference to the frozen state, and then gives back
    // the one it held on the unfrozen object, which lives on through the interface's own.
    frozen->Retain();
    record.nativeObject = frozen;
    mUnfrozenDrawState->Release();
    // If this record is the bound one, it is no longer waiting to be frozen, and the binding moves
    // from the unfrozen object to the frozen one.
    if (mDrawStateRecord == &record) {
        mDrawStateRecord = nullptr;
        if (mDrawState == mUnfrozenDrawState) mDrawState = frozen;
    }
    return frozen;
}

// Called after a record has given back its reference. The state may already be gone if it was not
// listed, so the pointer is not followed until an entry matches; that entry's reference then
// proves the object alive.
void JBGfxImmediateDX10::PruneSharedDrawState(JBDX10DrawState* state) {
    for (size_t i = 0; i < mSharedDrawStates.size(); ++i) {
        if (mSharedDrawStates[i].state != state) continue;
        if (state->GetRefCount() > 1) return;  // a record still draws with it
        // The binding holds no reference, so it is cleared before the release that may destroy the
        // state.
        if (mDrawState == state) mDrawState = nullptr;
        mSharedDrawStates.erase(mSharedDrawStates.begin() + static_cast<ptrdiff_t>(i));
        state->Release();
        return;
    }
}

// A record without a state object leaves the former state in place.
bool JBGfxImmediateDX10::SetResourceState(JBGfxResource& resourceState) {
    if (JBDX10ResourceState* s = Object<JBDX10ResourceState>(resourceState)) mResourceState = s;
    return true;
}

// ---------------------------------------------------------------------------
// Buffers and textures

void JBGfxImmediateDX10::BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                                    JGLEnum) {
    JBDX10Buffer* b = Object<JBDX10Buffer>(buffer);
    if (!b) return;
    // The size is reserved even when no data follows, so a buffer can be created first and filled
    // later by BufferSubData.
    b->Reserve(size);
    // The contents are written when the data holds the full size; data that is too short writes
    // nothing at all rather than a part.
    if (const void* bytes = DataAt(data, offset, size)) b->Write(0, bytes, 0, size);
}

void JBGfxImmediateDX10::BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                                       uint64_t dataOffset) {
    // Writes into the storage as it stands, without reserving more. The first offset is the place
    // in the buffer, the second the place in the data.
    JBDX10Buffer* b = Object<JBDX10Buffer>(buffer);
    if (!b) return;
    if (const void* bytes = DataAt(data, dataOffset, size)) b->Write(offset, bytes, 0, size);
}

namespace {
// The bytes an upload of w × h pixels reads in that format.
uint64_t UploadSize(JGLEnum format, uint64_t w, uint64_t h) { return w * h * (format == JGL_PIXEL_FORMAT_RGB ? 3 : 4); }
}  // namespace

// Fills the texture's levels from one block of data. Without pixels the texture keeps the storage
// it got when it was allocated.
void JBGfxImmediateDX10::AllocateTexture(JBGfxResource& texture, JBSharedConstBuffer* pixels, JGLEnum format, JGLEnum) {
    JBDX10Texture* t = Object<JBDX10Texture>(texture);
    if (!t || !pixels) return;
    // The levels follow one another in the data, each half the one before,
    // as the OpenGL backends read them.
    uint64_t at = 0;
    // For a 4 × 4 texture with three levels and four bytes per pixel, level 0 takes 64 bytes at 0,
    // level 1 takes 16 at 64 and level 2 takes 4 at 80.
    for (uint32_t level = 0; level < t->levels; ++level) {
        uint32_t w = JBGfxLevelSide(t->width, level), h = JBGfxLevelSide(t->height, level);
        uint64_t size = UploadSize(format, w, h);
        const void* bytes = DataAt(pixels, at, size);
        // Data that ends early stops the upload at the first level it does not wholly hold; the
        // levels before it are already in place.
        if (!bytes) break;
        t->Upload(mDevice, bytes, 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h), format, level);
        at += size;
    }
}

// Updates a rectangle of level 0 in the texture bound to unit 0. Any other level is ignored.
void JBGfxImmediateDX10::TexSubImage2D(int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                                       JGLEnum format, JGLEnum, JBSharedConstBuffer* pixels) {
    if (level != 0 || !mTexture0 || width < 0 || height < 0) return;
    // The rectangle must lie inside the texture and the data hold it.
    if (x < 0 || y < 0 || static_cast<uint64_t>(x) + width > mTexture0->width ||
        static_cast<uint64_t>(y) + height > mTexture0->height)
        return;
    // The rows are expected without gaps between them. Upload takes the rectangle as two corners,
    // so the size is added to the origin.
    if (const void* bytes = DataAt(pixels, 0, UploadSize(format, width, height)))
        mTexture0->Upload(mDevice, bytes, x, y, x + width, y + height, format);
}

// ---------------------------------------------------------------------------
// Shaders and programs

void JBGfxImmediateDX10::BindAttribLocation(JBGfxResource& program, uint32_t index, const char* name,
                                            JGLEnum attributeType) {
    if (JBDX10ShaderProgram* p = Object<JBDX10ShaderProgram>(program)) p->BindAttribute(index, name, attributeType);
}

void JBGfxImmediateDX10::LinkProgram(JBGfxResource& program, bool) {
    JBDX10ShaderProgram* p = Object<JBDX10ShaderProgram>(program);
    // A record without a program and an interface without a device count as failed links too, so
    // the error is set for them as well.
    if (!p || !mDevice || !p->Link(mDevice)) mError = true;
}

void JBGfxImmediateDX10::GetUniformBlockIndex(JBGfxResource& program, const char* name, JBGfxListener* listener,
                                              uintptr_t user) {
    if (!listener) return;
    const JBDX10ShaderProgram* p = Object<JBDX10ShaderProgram>(program);
    // The listener is answered during the call, even without a program. 0xFFFFFFFF is the value
    // OpenGL uses for a block that does not exist.
    listener->OnUniformBlockIndex(p ? p->ConstantBufferRegister(name) : 0xFFFFFFFFu, user);
}

void JBGfxImmediateDX10::ShaderSource(JBGfxResource& shader, const char* text, uint64_t length) {
    if (JBDX10Shader* s = Object<JBDX10Shader>(shader)) s->SetSource(text, length);
}

void JBGfxImmediateDX10::CompileShader(JBGfxResource& shader, bool) {
    // Compiled here, where the caller knows which program and stage this
    // is, so that a failure can be reported with both; the link compiles
    // only what was not compiled yet.
    JBDX10Shader* s = Object<JBDX10Shader>(shader);
    // A record without a shader or an interface without a device sets no error here; LinkProgram
    // is the call that reports those.
    if (s && mDevice && !s->AffirmCompiled(mDevice)) mError = true;
}

// The program is part of what a draw state is built from, so a change of program has the state
// applied anew. No reference is taken: Delete clears this pointer.
void JBGfxImmediateDX10::UseProgram(JBGfxResource& program) {
    mProgram = Object<JBDX10ShaderProgram>(program);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized,
                                             int32_t stride, JBSharedConstBuffer*, uint64_t offset) {
    // Attributes are recorded into the bound vertex array, so without one there is nowhere to keep
    // them.
    if (!mVertexArray) return;
    // The data comes from the array buffer bound at this moment, as in OpenGL, so BindBuffer must
    // come first. A negative stride counts as 0.
    mVertexArray->SetBuffer(mArrayBuffer, static_cast<uint32_t>(std::max(stride, 0)));
    // The draw state is marked when SetAttribute returns true. A new buffer or stride needs no
    // mark, because ApplyResources binds the vertex array at each draw.
    if (mVertexArray->SetAttribute(index, size, type, normalized, offset)) mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

// ---------------------------------------------------------------------------
// Pipeline state

void JBGfxImmediateDX10::BlendFunc(JGLEnum source, JGLEnum destination) {
    mBlend.SrcBlend = ColourFactor(source);
    mBlend.DestBlend = ColourFactor(destination);
    mBlend.SrcBlendAlpha = AlphaFactor(source);
    mBlend.DestBlendAlpha = AlphaFactor(destination);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::BlendMode(JGLEnum mode) {
    mBlend.BlendOp = BlendOp(mode);
    mBlend.BlendOpAlpha = BlendOp(mode);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

// The bits 1, 2, 4 and 8 are Direct3D's write flags for red, green, blue and alpha. Red and alpha
// alone give 9.
void JBGfxImmediateDX10::ColorMask(bool red, bool green, bool blue, bool alpha) {
    // As in OpenGL, the mask applies to every target.
    for (uint8_t& mask : mBlend.RenderTargetWriteMask)
        mask = static_cast<uint8_t>((red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0));
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

// Choosing a face also turns culling on, since Direct3D keeps both in this one field.
void JBGfxImmediateDX10::CullFace(JGLEnum mode) {
    mRasterizer.CullMode = CullMode(mode);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::DepthFunc(JGLEnum comparison) {
    mDepthStencil.DepthFunc = Comparison(comparison);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

// Direct3D has a depth write mask of all or nothing, so the flag picks one of the two. It does not
// touch the depth test itself.
void JBGfxImmediateDX10::DepthMask(bool enable) {
    mDepthStencil.DepthWriteMask = enable ? D3D10_DEPTH_WRITE_MASK_ALL : D3D10_DEPTH_WRITE_MASK_ZERO;
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

// Changes the recorded descriptions alone; the device sees them at the next draw, when the marked
// draw state is applied.
void JBGfxImmediateDX10::Enable(JGLEnum capability) {
    switch (capability) {
        case JGL_PIPELINE_BLEND:
            // OpenGL has one switch for blending, Direct3D one for each target, so the eight are
            // set together.
            for (BOOL& on : mBlend.BlendEnable) on = 1;
            break;
        case JGL_PIPELINE_DEPTH: mDepthStencil.DepthEnable = 1; break;
        case JGL_PIPELINE_SCISSOR:
            mRasterizer.ScissorEnable = 1;
            mScissorActive = true;
            break;
        case JGL_PIPELINE_STENCIL: mDepthStencil.StencilEnable = 1; break;
        default: break;  // culling comes back with the next CullFace
    }
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::Disable(JGLEnum capability) {
    switch (capability) {
        case JGL_PIPELINE_BLEND:
            for (BOOL& on : mBlend.BlendEnable) on = 0;
            break;
        // The chosen face is overwritten, so it cannot be restored by Enable; a new CullFace call
        // has to name it again.
        case JGL_PIPELINE_CULL: mRasterizer.CullMode = D3D10_CULL_NONE; break;
        case JGL_PIPELINE_DEPTH: mDepthStencil.DepthEnable = 0; break;
        case JGL_PIPELINE_SCISSOR:
            mRasterizer.ScissorEnable = 0;
            mDirty |= JBDX10_DIRTY_SCISSOR;
            break;
        case JGL_PIPELINE_STENCIL: mDepthStencil.StencilEnable = 0; break;
        default: break;
    }
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

// Sets both faces alike. The masks of the description are one byte wide, so a mask of 0x1FF
// becomes 0xFF.
void JBGfxImmediateDX10::StencilFunc(JGLEnum comparison, int32_t reference, uint32_t mask) {
    mDepthStencil.FrontFace.StencilFunc = Comparison(comparison);
    mDepthStencil.BackFace.StencilFunc = Comparison(comparison);
    mDepthStencil.StencilReadMask = static_cast<uint8_t>(mask & 0xFF);
    // The reference value is no part of Direct3D's state description. It is kept beside it, passed
    // when the state is set, and compared separately when Frozen looks for a state.
    mStencilReference = static_cast<uint32_t>(reference);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::StencilMask(uint32_t mask) {
    mDepthStencil.StencilWriteMask = static_cast<uint8_t>(mask & 0xFF);
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::StencilOp(JGLEnum stencilFail, JGLEnum depthFail, JGLEnum pass) {
    // Both faces get the same three operations, as OpenGL's call without a face does.
    for (D3D10_DEPTH_STENCILOP_DESC* face : {&mDepthStencil.FrontFace, &mDepthStencil.BackFace}) {
        face->StencilFailOp = StencilOperation(stencilFail);
        face->StencilDepthFailOp = StencilOperation(depthFail);
        face->StencilPassOp = StencilOperation(pass);
    }
    mDirty |= JBDX10_DIRTY_DRAW_STATE;
}

void JBGfxImmediateDX10::Scissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Stored as edges rather than sizes, with y counted from the bottom: x 10, y 20, width 50 and
    // height 30 become 10, 60, 20, 50. ScissorBox turns them into Direct3D's rectangle.
    mScissor[0] = x;
    mScissor[1] = x + width;
    mScissor[2] = y;
    mScissor[3] = y + height;
    mDirty |= JBDX10_DIRTY_SCISSOR;
}

void JBGfxImmediateDX10::Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    mViewport[0] = x;
    mViewport[1] = y;
    // Negative sizes become 0, because the size is converted to an unsigned number when the
    // viewport is set.
    mViewport[2] = std::max(width, 0);
    mViewport[3] = std::max(height, 0);
    // From here on the given box is used, until ResetState goes back to covering the whole frame
    // buffer.
    mViewportWhole = false;
    mDirty |= JBDX10_DIRTY_VIEWPORT;
}

void JBGfxImmediateDX10::ClearColor(float red, float green, float blue, float alpha) {
    mClearColour[0] = red;
    mClearColour[1] = green;
    mClearColour[2] = blue;
    mClearColour[3] = alpha;
}

// Puts the interface back on the default frame buffer with blending on and depth, stencil, culling
// and scissor off. Settings not named here, such as the blend factors and the current program,
// keep their values.
void JBGfxImmediateDX10::ResetState() {
    mFramebuffer = mOwner->GetDefaultFramebuffer();
    // This mark is enough to have the draw state applied again too, since ApplyFramebuffer marks
    // it whenever it binds.
    mDirty |= JBDX10_DIRTY_FRAMEBUFFER;
    mBlend.AlphaToCoverageEnable = 0;
    for (int i = 0; i < 8; ++i) {
        mBlend.BlendEnable[i] = 1;
        mBlend.RenderTargetWriteMask[i] = 15;
    }
    mDepthStencil.DepthEnable = 0;
    mDepthStencil.DepthFunc = D3D10_COMPARISON_NEVER;
    mDepthStencil.StencilEnable = 0;
    mRasterizer.FillMode = D3D10_FILL_SOLID;
    mRasterizer.CullMode = D3D10_CULL_NONE;
    mRasterizer.FrontCounterClockwise = 0;
    mRasterizer.DepthBias = 0;
    mRasterizer.SlopeScaledDepthBias = 0;
    mRasterizer.DepthClipEnable = 0;
    mRasterizer.ScissorEnable = 0;
    mRasterizer.MultisampleEnable = 0;
    // Clears still waiting are dropped, not carried out.
    mPendingClears = 0;
    mViewportWhole = true;
    mDirty |= JBDX10_DIRTY_VIEWPORT | JBDX10_DIRTY_SCISSOR;
    // Leaves the device without targets; the marked frame buffer is bound again by the next draw
    // or clear.
    if (mDevice) mDevice->OMSetRenderTargets(0, nullptr, nullptr);
    mLastApply = false;
}

// ---------------------------------------------------------------------------
// Frame buffers, clears and draws

void JBGfxImmediateDX10::ApplyFramebuffer() {
    // Without a device or frame buffer the marks and the waiting clears stay as they are for a
    // later call.
    if (!mDevice || !mFramebuffer) return;
    if (mDirty & JBDX10_DIRTY_FRAMEBUFFER) {
        mFramebuffer->Bind(mDevice);
        mDirty &= ~JBDX10_DIRTY_FRAMEBUFFER;
        // Another target may have another height, from which the viewport and scissor are turned,
        // and the draw state is built for a frame buffer, so the three are applied again.
        mDirty |= JBDX10_DIRTY_DRAW_STATE | JBDX10_DIRTY_VIEWPORT | JBDX10_DIRTY_SCISSOR;
    }
    // Comes after the binding, since the rectangle clear draws into whatever target is bound.
    if (mPendingClears) ApplyClears();
}

void JBGfxImmediateDX10::ApplyClears() {
    const uint32_t flags = mPendingClears;
    // Taken over and reset first, so that the same clear is not carried out a second time by a
    // later call.
    mPendingClears = 0;
    const int32_t W = static_cast<int32_t>(mFramebuffer->width), H = static_cast<int32_t>(mFramebuffer->height);
    if (mRasterizer.ScissorEnable) {
        // Direct3D clears the whole view: a box smaller than the target is
        // cleared by a draw cut by the scissor, the rest is left as it was.
        const D3D10_RECT box = ScissorBox(W, H);
        // A scissor box that covers the whole target cuts nothing off, so the direct clears below
        // do the same work without a draw.
        if (box.left > 0 || box.top > 0 || box.right < W || box.bottom < H) {
            // An empty box clears nothing, and the draw is left out.
            if (box.right > box.left && box.bottom > box.top)
                mRectClear.Clear(mDevice, box, static_cast<uint32_t>(W), static_cast<uint32_t>(H), flags, mClearColour,
                                 mBlend.RenderTargetWriteMask[0], mDepthStencil.StencilWriteMask);
            // The clear's draw set a pipeline of its own.
            mDirty |= JBDX10_DIRTY_DRAW_STATE | JBDX10_DIRTY_VIEWPORT | JBDX10_DIRTY_SCISSOR;
            // The draw above handled the colour, depth and stencil flags together; going on would
            // clear the whole target as well.
            return;
        }
    }
    if (flags & JBGFX_CLEAR_COLOR) mFramebuffer->ClearColor(mDevice, mClearColour);
    if (flags & JBGFX_CLEAR_DEPTH) mFramebuffer->ClearDepth(mDevice);
    if (flags & JBGFX_CLEAR_STENCIL) mFramebuffer->ClearStencil(mDevice);
}

void JBGfxImmediateDX10::Clear(uint32_t flags) {
    // Refused before the flags are recorded, so a call from the wrong thread leaves no clear
    // behind for the frame thread to carry out.
    if (mOwner && !mOwner->OnFrameThread("Clear")) return;
    // Adds to clears already waiting. They normally run at once, in the next line, and wait only
    // if there is no device or frame buffer.
    mPendingClears |= flags;
    ApplyFramebuffer();
}

// Gives the scissor box in Direct3D's terms, cut to a W × H target. Until the scissor was first
// enabled it is the whole target.
D3D10_RECT JBGfxImmediateDX10::ScissorBox(int32_t W, int32_t H) const {
    D3D10_RECT r;
    if (mScissorActive) {
        int32_t bottomY = Clamp(mScissor[2], 0, H);
        r.left = Clamp(mScissor[0], 0, W);
        // The right edge is never left of the left one, so a box beyond the target comes out
        // empty, not reversed. With W 200, edges 250 and 300 give 200 and 200.
        r.right = std::max(std::min(W, mScissor[1]), r.left);
        // Turns y over: with H 100, the edges 20 and 50 from the bottom give top 100 - 50 = 50 and
        // bottom 100 - 20 = 80, a box still 30 high.
        r.top = H - std::max(std::min(H, mScissor[3]), bottomY);
        r.bottom = H - bottomY;
    } else {
        r.left = 0;
        r.top = 0;
        r.right = W;
        r.bottom = H;
    }
    return r;
}

// Sends the viewport and the scissor when they are marked. The caller has checked the device and
// applied the frame buffer, whose size is used here.
void JBGfxImmediateDX10::ApplyViewportAndScissor() {
    const int32_t W = mFramebuffer ? static_cast<int32_t>(mFramebuffer->width) : 0;
    const int32_t H = mFramebuffer ? static_cast<int32_t>(mFramebuffer->height) : 0;
    if (mDirty & JBDX10_DIRTY_VIEWPORT) {
        // The engine's box counts y from the bottom, Direct3D's from the top.
        D3D10_VIEWPORT v;
        v.TopLeftX = mViewportWhole ? 0 : mViewport[0];
        // The box's upper edge from the top is what remains above it: with H 600, y 100 and height
        // 200 it is 600 - 100 - 200 = 300.
        v.TopLeftY = mViewportWhole ? 0 : H - mViewport[1] - mViewport[3];
        v.Width = static_cast<UINT>(mViewportWhole ? W : mViewport[2]);
        v.Height = static_cast<UINT>(mViewportWhole ? H : mViewport[3]);
        v.MinDepth = 0.0f;
        v.MaxDepth = 1.0f;
        mDevice->RSSetViewports(1, &v);
        mDirty &= ~JBDX10_DIRTY_VIEWPORT;
    }
    if (mDirty & JBDX10_DIRTY_SCISSOR) {
        const D3D10_RECT r = ScissorBox(W, H);
        mDevice->RSSetScissorRects(1, &r);
        mDirty &= ~JBDX10_DIRTY_SCISSOR;
    }
}

// Binds the vertex data, textures and constant buffers before a draw. The vertex array and
// textures are gone through each time; constant buffers are sent when one was bound since the last
// draw.
void JBGfxImmediateDX10::ApplyResources() {
    if (mVertexArray) mVertexArray->Bind(mDevice);
    // A unit that never had a texture is skipped, which leaves the device's own binding for it
    // unchanged.
    for (uint32_t unit = 0; unit < kBoundUnits; ++unit)
        if (mUnits[unit]) mUnits[unit]->Bind(mDevice, unit);
    if (mBindingsPending && mHighestBinding >= mFirstBinding) {
        // Large enough for the widest possible range, indices 0 to 32.
        ID3D10Buffer* buffers[kBindings + 1];
        // The range is sent in one call, with the indices between the changed ones included.
        // Binding 1 and 4 sends four buffers, of which 2 and 3 are the ones already recorded.
        const uint32_t count = mHighestBinding - mFirstBinding + 1;
        for (uint32_t i = 0; i < count; ++i) {
            // The device buffer is looked up now rather than when it was bound, so the draw gets
            // the one the object holds at this moment. An index without a buffer sends null.
            JBDX10Buffer* b = mBindings[mFirstBinding + i].buffer;
            buffers[i] = b ? b->buffer : nullptr;
        }
        // Both stages get the same buffers at the same registers, so a program may read a block
        // from either.
        mDevice->VSSetConstantBuffers(mFirstBinding, count, buffers);
        mDevice->PSSetConstantBuffers(mFirstBinding, count, buffers);
    }
    mBindingsPending = false;
}

// Applies the pipeline in one of two ways: through the bound draw state, or through the program
// with the loose settings. mLastApply keeps the outcome for the draw calls.
void JBGfxImmediateDX10::ApplyDrawState() {
    if (!(mDirty & JBDX10_DIRTY_DRAW_STATE)) return;
    // This is where an unnamed state gets its real object, at its first draw, when the settings it
    // is to keep are final. Without a record to freeze, the loose settings are used.
    if (mDrawState && mDrawState == mUnfrozenDrawState)
        mDrawState = mDrawStateRecord ? Frozen(*mDrawStateRecord) : nullptr;
    if (mDrawState) {
        // Called for a state that was built before as well, because Build also brings it in line
        // with the current scissor switch.
        mDrawState->Build(mDevice, mProgram, mFramebuffer, mDepthStencil, mRasterizer, mBlend, mStencilReference,
                          &mStates);
        mLastApply = mDrawState->Apply(mDevice, mVertexArray);
    } else if (mProgram && mProgram->Apply(mDevice, mVertexArray)) {
        ApplyLooseState();
        mLastApply = true;
    } else {
        mLastApply = false;
    }
    mDirty &= ~JBDX10_DIRTY_DRAW_STATE;
}

// Keeps one device object of each kind with the description it was made from, and makes a new one
// when the current description differs. Draws with unchanged settings thus create nothing.
void JBGfxImmediateDX10::ApplyLooseState() {
    if (!mLooseRasterizerState || std::memcmp(&mLooseRasterizer, &mRasterizer, sizeof mRasterizer) != 0) {
        // The old object is released before its pointer is overwritten by the creation, or its
        // reference would be lost.
        JBDX10Release(mLooseRasterizerState);
        mDevice->CreateRasterizerState(&mRasterizer, &mLooseRasterizerState);
        mLooseRasterizer = mRasterizer;
    }
    if (!mLooseBlendState || std::memcmp(&mLooseBlend, &mBlend, sizeof mBlend) != 0) {
        JBDX10Release(mLooseBlendState);
        mDevice->CreateBlendState(&mBlend, &mLooseBlendState);
        mLooseBlend = mBlend;
    }
    if (!mLooseDepthStencilState || std::memcmp(&mLooseDepthStencil, &mDepthStencil, sizeof mDepthStencil) != 0) {
        JBDX10Release(mLooseDepthStencilState);
        mDevice->CreateDepthStencilState(&mDepthStencil, &mLooseDepthStencilState);
        mLooseDepthStencil = mDepthStencil;
    }
    mDevice->RSSetState(mLooseRasterizerState);
    // The full sample mask lets every sample be written. No blend factor colour is given, as none
    // of the factors in ColourFactor uses one.
    mDevice->OMSetBlendState(mLooseBlendState, nullptr, 0xFFFFFFFFu);
    mDevice->OMSetDepthStencilState(mLooseDepthStencilState, mStencilReference);
}

// The frame buffer comes first: binding it, or a rectangle clear done with it, marks the viewport
// and scissor, which the next step then sends. The draw state is left to the caller, which calls
// ApplyDrawState afterwards.
bool JBGfxImmediateDX10::PrepareDraw() {
    if (!mDevice) return false;
    ApplyFramebuffer();
    ApplyViewportAndScissor();
    ApplyResources();
    return true;
}

// Draws the two primitives Direct3D 10 lacks by writing out an index list for them. The caller has
// prepared the draw and applied the draw state already.
void JBGfxImmediateDX10::DrawExpanded(JGLEnum primitive, int32_t first, int32_t count, const void* elements,
                                      JGLEnum indexType) {
    // Gives the vertex number of element i: counted from first without elements, otherwise read
    // from them. Short indices are read unsigned, so 65535 stays 65535.
    auto element = [&](int32_t i) -> uint32_t {
        if (!elements) return static_cast<uint32_t>(first + i);
        if (indexType == JGL_TYPE_SHORT || indexType == JGL_TYPE_UNSIGNED_SHORT)
            return static_cast<const uint16_t*>(elements)[i];
        return static_cast<const uint32_t*>(elements)[i];
    };
    // A member reused from draw to draw, so that its memory is not allocated anew each time.
    std::vector<uint32_t>& indices = mExpandedScratch;
    indices.clear();
    D3D10_PRIMITIVE_TOPOLOGY topology = D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    if (primitive == JGL_PRIM_TRIANGLE_FAN) {
        // Each triangle joins vertex 0 to two neighbours: five vertices give 0 1 2, 0 2 3 and 0 3
        // 4. Fewer than three give nothing.
        for (int32_t i = 1; i + 1 < count; ++i) indices.insert(indices.end(), {element(0), element(i), element(i + 1)});
    } else {
        topology = D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP;
        for (int32_t i = 0; i < count; ++i) indices.push_back(element(i));
        // The loop is closed by repeating the first vertex, so 0 1 2 3 becomes 0 1 2 3 0. A single
        // vertex has no line to close.
        if (count > 1) indices.push_back(element(0));
    }
    if (indices.empty()) return;
    const UINT bytes = static_cast<UINT>(indices.size() * sizeof(uint32_t));
    // The buffer grows when a draw needs more and does not shrink. It starts at 1024 bytes or
    // more, room for 256 indices, so small fans do not make it anew.
    if (!mExpandedIndices || mExpandedIndicesSize < bytes) {
        JBDX10Release(mExpandedIndices);
        D3D10_BUFFER_DESC desc;
        desc.ByteWidth = std::max<UINT>(bytes, 1024);
        desc.Usage = D3D10_USAGE_DYNAMIC;
        desc.BindFlags = D3D10_BIND_INDEX_BUFFER;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_WRITE;
        if (mDevice->CreateBuffer(&desc, nullptr, &mExpandedIndices) != S_OK) mExpandedIndices = nullptr;
        // A failed creation leaves the size at 0, and the next draw tries again.
        mExpandedIndicesSize = mExpandedIndices ? desc.ByteWidth : 0;
    }
    void* mapped = nullptr;
    // Discarding gives new memory to write to while the graphics processor may still read the
    // indices of an earlier draw.
    if (!mExpandedIndices || mExpandedIndices->Map(D3D10_MAP_WRITE_DISCARD, 0, &mapped) != S_OK) return;
    std::memcpy(mapped, indices.data(), bytes);
    mExpandedIndices->Unmap();
    mDevice->IASetIndexBuffer(mExpandedIndices, DXGI_FORMAT_R32_UINT, 0);
    mDevice->IASetPrimitiveTopology(topology);
    mDevice->DrawIndexed(static_cast<UINT>(indices.size()), 0, 0);
}

void JBGfxImmediateDX10::DrawArrays(JGLEnum primitive, int32_t first, int32_t count) {
    if (mOwner && !mOwner->OnFrameThread("DrawArrays")) return;
    if (!PrepareDraw()) return;
    // Read before ApplyDrawState, which clears the mark.
    bool wasDirty = mDirty & JBDX10_DIRTY_DRAW_STATE;
    ApplyDrawState();
    if (wasDirty && !mLastApply) return;
    // These two would fall to the point list in Topology, so they take the way of an index list
    // with vertices counted from first.
    if (primitive == JGL_PRIM_TRIANGLE_FAN || primitive == JGL_PRIM_LINE_LOOP) {
        DrawExpanded(primitive, std::max(first, 0), count, nullptr, JGL_TYPE_UNSIGNED_INT);
        return;
    }
    mDevice->IASetPrimitiveTopology(Topology(primitive));
    // Negative numbers become 0, since a conversion to unsigned would turn -1 into more than four
    // billion vertices.
    mDevice->Draw(static_cast<UINT>(std::max(count, 0)), static_cast<UINT>(std::max(first, 0)));
}

// Ordinary primitives take their indices from the bound element buffer, at the offset. Fans and
// loops read them from the data argument instead, because DrawExpanded rewrites them on the CPU.
void JBGfxImmediateDX10::DrawElements(JGLEnum primitive, int32_t count, JGLEnum indexType, JBSharedConstBuffer* data,
                                      uint64_t offset) {
    if (mOwner && !mOwner->OnFrameThread("DrawElements")) return;
    if (!PrepareDraw()) return;
    if (primitive == JGL_PRIM_TRIANGLE_FAN || primitive == JGL_PRIM_LINE_LOOP) {
        // The elements are read on the CPU; without them (or with fewer than
        // the count names) nothing is drawn.
        const size_t size = (indexType == JGL_TYPE_SHORT || indexType == JGL_TYPE_UNSIGNED_SHORT) ? 2 : 4;
        // The whole range is checked before any element is read: six short indices need 12 bytes
        // from the offset on.
        const void* elements = DataAt(data, offset, uint64_t(std::max(count, 0)) * size);
        if (!elements) return;
        bool wasDirty = mDirty & JBDX10_DIRTY_DRAW_STATE;
        ApplyDrawState();
        if (wasDirty && !mLastApply) return;
        DrawExpanded(primitive, 0, count, elements, indexType);
        return;
    }
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    if (indexType == JGL_TYPE_INT || indexType == JGL_TYPE_UNSIGNED_INT) format = DXGI_FORMAT_R32_UINT;
    if (indexType == JGL_TYPE_SHORT || indexType == JGL_TYPE_UNSIGNED_SHORT) format = DXGI_FORMAT_R16_UINT;
    // The offset is part of the index buffer's binding, which is why the draw below starts at
    // index 0.
    if (mElementBuffer) mElementBuffer->BindAsIndexBuffer(mDevice, format, offset);
    bool wasDirty = mDirty & JBDX10_DIRTY_DRAW_STATE;
    ApplyDrawState();
    if (wasDirty && !mLastApply) return;
    mDevice->IASetPrimitiveTopology(Topology(primitive));
    mDevice->DrawIndexed(static_cast<UINT>(std::max(count, 0)), 0, 0);
}

// ---------------------------------------------------------------------------
// Read-back

void JBGfxImmediateDX10::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, JGLEnum, JGLEnum,
                                    uint32_t bytesPerPixel, JBGfxListener* listener, uintptr_t user) {
    // With a listener, each way out of this method answers it exactly once, during the call; on
    // failure the pixels it gets are empty.
    if (!listener) return;
    JBCopyOnWrite pixels;
    ID3D10Texture2D* source = mFramebuffer ? mFramebuffer->GetTexture(0) : nullptr;
    // Checked before anything is created. A width or height of 0 or less would also turn into a
    // useless or huge unsigned size below.
    if (!mDevice || !source || width <= 0 || height <= 0 || x < 0 || y < 0 || bytesPerPixel == 0) {
        listener->OnReadPixels(pixels, user);
        return;
    }
    D3D10_TEXTURE2D_DESC sourceDesc;
    source->GetDesc(&sourceDesc);
    D3D10_TEXTURE2D_DESC d;
    d.Width = static_cast<UINT>(width);
    d.Height = static_cast<UINT>(height);
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    // A render target cannot be mapped for reading, so the pixels go through a staging texture of
    // the size asked for. It has four bytes per pixel.
    d.Usage = D3D10_USAGE_STAGING;
    d.BindFlags = 0;
    d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    ID3D10Texture2D* staging = nullptr;
    if (FAILED(mDevice->CreateTexture2D(&d, nullptr, &staging))) {
        listener->OnReadPixels(pixels, user);
        return;
    }
    int32_t W = static_cast<int32_t>(sourceDesc.Width), H = static_cast<int32_t>(sourceDesc.Height);
    D3D10_BOX box;
    // The box is cut to the source. With a source 800 wide, x 790 and width 20 copy the columns
    // 790 to 799; the copy writes nothing to the staging columns past them. Rows are counted from
    // the top here.
    box.left = static_cast<UINT>(std::min(x, W - 1));
    box.top = static_cast<UINT>(std::min(y, H - 1));
    box.right = static_cast<UINT>(std::min(x + width, W));
    box.bottom = static_cast<UINT>(std::min(y + height, H));
    box.front = 0;
    box.back = 1;
    mDevice->CopySubresourceRegion(staging, 0, 0, 0, 0, source, 0, &box);
    D3D10_MAPPED_TEXTURE2D mapped;
    if (SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped)) && mapped.pData) {
        // The listener gets rows without gaps, while the staging rows are RowPitch bytes apart,
        // which may be more than the width needs. Hence the copy row by row, with a different step
        // on each side.
        uint64_t row = static_cast<uint64_t>(width) * bytesPerPixel;
        if (uint8_t* to = static_cast<uint8_t*>(
                pixels.Alloc(row * static_cast<uint64_t>(height), static_cast<unsigned char>(0)))) {
            // A row of more than 4 bytes per pixel is longer than the
            // staging row: only what the staging texture holds is copied.
            uint64_t copy = std::min<uint64_t>(row, mapped.RowPitch);
            for (int32_t r = 0; r < height; ++r)
                std::memcpy(to + row * r,
                            static_cast<const uint8_t*>(mapped.pData) + static_cast<uint64_t>(mapped.RowPitch) * r,
                            copy);
        }
        // The pixels were copied out of the mapping already, so what the listener keeps does not
        // depend on the staging texture, which is unmapped and released next.
        listener->OnReadPixels(pixels, user);
        staging->Unmap(0);
    } else {
        listener->OnReadPixels(pixels, user);
    }
    // Reached whether or not the mapping worked, so the staging texture is given back in both
    // cases.
    staging->Release();
}
