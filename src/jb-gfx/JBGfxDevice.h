// Graphics devices: one per backend, per context.
//
// A device knows its registry name, makes command interfaces for its
// backend, and answers what the engine must know of the backend without
// issuing commands: built-in shader sources, the prelude put before every
// shader source, the enumeration's native numbers, limits measured at Init,
// the error query and the driver strings.
//
// A concrete device derives from JBGfxDeviceClass<itself>: it is then a
// per-context singleton that enters the context's registry (JBGfxDeviceMgr)
// as soon as it is created. Devices of one family may name a shared base
// (itself a JBGfxDevice) as the second argument.
#pragma once

#include <cstdint>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-gfx/JGLEnum.h"

class JBGfx;
class JBGfxResource;
class JBGfxRetained;

class JBGfxDevice {
public:
    virtual bool SupportsClientArrays() = 0;
    virtual const char* GetName() = 0;
    // A new immediate interface, owned by the caller.
    virtual JBGfx* CreateImmediate() = 0;
    // A new recording interface, owned by the caller.
    virtual JBGfxRetained* CreateRetained();
    // Built-in programs 0 to 7; any other kind empties both strings.
    virtual void GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) = 0;
    virtual std::string& AppendShaderPrelude(JGLEnum shaderType, std::string& source) = 0;
    // What goes right before a stage's own source and right after it, when
    // it has the prelude (nothing unless the device needs it).
    virtual void GetShaderWrapper(JGLEnum, std::string& before, std::string& after) {
        before.clear();
        after.clear();
    }
    // Whether ReadPixels gives this frame buffer's top row first (with y
    // counted from the top); otherwise the bottom row first.
    virtual bool ReadsTopRowFirst(const JBGfxResource&) { return false; }
    virtual JGLEnum FromNativeEnum(uint32_t native) = 0;
    virtual uint32_t ToNativeEnum(JGLEnum value) = 0;
    virtual uint32_t GetCap(JGLEnum key) = 0;
    virtual JGLEnum GetError() = 0;
    // The seven error names; "" for anything else.
    virtual const char* GetEnumName(JGLEnum value);
    virtual const char* GetString(JGLEnum name) = 0;
    // The most indices a draw of quads may hold for the driver to draw the
    // quads of a draw that lies wholly inside the clip volume as rectangles,
    // a quicker path than triangles; 0 when it has no such path. Batches of
    // quads are then kept to that size and apart from quads that cross the
    // clip volume's edge, whose clipping would send the whole draw back to
    // triangles.
    virtual uint32_t GetInsideQuadBatchLimit() { return 0; }
    virtual void Init() = 0;
    virtual ~JBGfxDevice();
};

// Registers the device in the current context's registry.
void JBGfxRegisterDevice(JBGfxDevice* device);

template <class T, class DeviceBase = JBGfxDevice>
class JBGfxDeviceClass : public JBContextClass<T, RTTIBase>, public DeviceBase {
public:
    using DeviceBase::DeviceBase;

public:
    void OnGlobalsInitialize() override { JBGfxRegisterDevice(this); }
};
