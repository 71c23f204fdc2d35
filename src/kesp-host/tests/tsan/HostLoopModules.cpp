// The module set of the host loop's race test: the simulation's managers and
// the classes its script uses, in place of the full modules' lists, so the
// race build compiles the host loop without every module area. The studio
// modules have nothing to do here (the start-up calls the online services
// directly, whose area has a race test of its own).
#include "rudo-host/YUTHost.h"
#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOInputDevice.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-modules/KESPModules.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-sim/RUDOTimer.h"
#include "rudo-task/RUDOTask.h"

void YUTModulesAppInitialize() {}

void YUTModulesContextInitialize() {
    YUTAffirmSimManagers();
    RUDOMainThreadTaskSubscriber::Affirm();
    RUDORegisterLuaClasses<RUDOAction, RUDOButtonSensor, RUDOInputDevice, RUDOInputMgr, RUDOKeyboardSensor,
                           RUDORenderMgr, RUDOSim, RUDOTimer, RUDOWheelSensor>();
}

void YUTModulesUpdate() { YUTUpdateSim(); }

void KESPModulesAppInitialize() {}
void KESPModulesContextInitialize() {}
void KESPModulesUpdate() {}
