/*
 * Registers the input manager, the key codes, the device and the sensor classes for scripts in one
 * template call.
 */
#include "rudo-input/RUDOInputLuaClasses.h"

#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOCompassSensor.h"
#include "rudo-input/RUDOInputDevice.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOJoystickSensor.h"
#include "rudo-input/RUDOKeyCode.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOLocationSensor.h"
#include "rudo-input/RUDOMotionSensor.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-input/RUDOTouchSensor.h"

void RUDOInputRegisterLuaClasses() {
    // The template works from this list of types: a new sensor class needs both its header above
    // and its name here, as including the header alone registers nothing.
    RUDORegisterLuaClasses<RUDOInputMgr, RUDOKeyCode, RUDOInputDevice, RUDOKeyboardSensor, RUDOButtonSensor,
                           RUDOPointerSensor, RUDOWheelSensor, RUDOTouchSensor, RUDOJoystickSensor, RUDOCompassSensor,
                           RUDOLocationSensor, RUDOMotionSensor>();
}
