// The audio module's hooks and its registration list.
#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-audio/RUDOFMODStudioBank.h"
#include "rudo-audio/RUDOFMODStudioBus.h"
#include "rudo-audio/RUDOFMODStudioEventDescription.h"
#include "rudo-audio/RUDOFMODStudioEventInstance.h"
#include "rudo-audio/RUDOFMODStudioListener.h"
#include "rudo-audio/RUDOFMODStudioMgr.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"

// Registers the Lua classes first, the manager's own among them, and only then calls Affirm on the
// manager.
void YUTFMODStudioContextInitialize() {
    RUDORegisterLuaClasses<RUDOFMODStudioBank, RUDOFMODStudioBus, RUDOFMODStudioEventDescription,
                           RUDOFMODStudioEventInstance, RUDOFMODStudioListener, RUDOFMODStudioMgr,
                           RUDOFMODStudioSystem, RUDOFMODStudioVCA>();
    RUDOFMODStudioMgr::Affirm();
}

void YUTFMODStudioUpdate() {
    // A context without a manager is passed over. Otherwise this one call leads to one FMOD update
    // for each listed system that has a layer handle.
    if (RUDOFMODStudioMgr* manager = RUDOFMODStudioMgr::Get()) manager->Update();
}
