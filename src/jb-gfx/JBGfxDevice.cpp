#include "jb-gfx/JBGfxDevice.h"

#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxRetained.h"

JBGfxDevice::~JBGfxDevice() = default;

JBGfxRetained* JBGfxDevice::CreateRetained() { return new JBGfxRetained(); }

const char* JBGfxDevice::GetEnumName(JGLEnum value) {
    switch (value) {
        case JGL_ERROR_INVALID_ENUM: return "JGL_ERROR_INVALID_ENUM";
        case JGL_ERROR_INVALID_OPERATION: return "JGL_ERROR_INVALID_OPERATION";
        case JGL_ERROR_INVALID_VALUE: return "JGL_ERROR_INVALID_VALUE";
        case JGL_ERROR_NONE: return "JGL_ERROR_NONE";
        case JGL_ERROR_OUT_OF_MEMORY: return "JGL_ERROR_OUT_OF_MEMORY";
        case JGL_ERROR_STACK_OVERFLOW: return "JGL_ERROR_STACK_OVERFLOW";
        case JGL_ERROR_STACK_UNDERFLOW: return "JGL_ERROR_STACK_UNDERFLOW";
        default: return "";
    }
}

void JBGfxRegisterDevice(JBGfxDevice* device) {
    // The registry is created first at context creation; a context without
    // one gets it here, so a device never goes unregistered.
    if (JBGfxDeviceMgr* mgr = JBGfxDeviceMgr::Affirm()) mgr->Register(device);
}
