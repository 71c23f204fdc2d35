// The host interface's input functions: set-up of devices and sensors and
// the input records, forwarded to the input manager and the sensor classes.
#include "rudo-host/YUTHost.h"
#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-input/RUDOTouchSensor.h"

namespace {

// Set-up calls look the input manager up afresh each time and do nothing when there is none, so
// the host gets no sign that a set-up was dropped. Event calls do not ask for the manager here:
// they go straight to the static enqueue function of the sensor class, and some hand its result
// back.
RUDOInputMgr* Input() { return RUDOInputMgr::Get(); }

}  // namespace

void YUTReserveInputDevices(uint8_t count) {
    if (RUDOInputMgr* input = Input()) input->ReserveDevices(count);
}
void YUTReserveInputDeviceSensors(uint8_t deviceId, uint8_t count) {
    if (RUDOInputMgr* input = Input()) input->ReserveSensors(deviceId, count);
}
void YUTSetInputConfigurationName(const char* name) {
    if (RUDOInputMgr* input = Input()) input->SetConfigurationName(name);
}
void YUTSetInputDevice(uint8_t deviceId, const char* name) {
    if (RUDOInputMgr* input = Input()) input->SetDevice(deviceId, name);
}

// Expands to a whole function definition, so its uses below take no semicolon. The sensor class is
// a template argument, fixed at compile time for each setter.
#define YUT_SENSOR_SETTER(Fn, Class)                                                          \
    void Fn(uint8_t deviceId, uint8_t sensorId, const char* name) {                           \
        if (RUDOInputMgr* input = Input()) input->SetSensor<Class>(deviceId, sensorId, name); \
    }
// Each setter names the same class whose static function takes that kind of event below, so the
// two must change together.
YUT_SENSOR_SETTER(YUTSetInputDeviceButton, RUDOButtonSensor)
YUT_SENSOR_SETTER(YUTSetInputDeviceKeyboard, RUDOKeyboardSensor)
YUT_SENSOR_SETTER(YUTSetInputDevicePointer, RUDOPointerSensor)
YUT_SENSOR_SETTER(YUTSetInputDeviceTouch, RUDOTouchSensor)
YUT_SENSOR_SETTER(YUTSetInputDeviceWheel, RUDOWheelSensor)

bool YUTEnqueueButtonEvent(uint8_t deviceId, uint8_t sensorId, bool down) {
    return RUDOButtonSensor::EnqueueButtonEvent(deviceId, sensorId, down);
}

bool YUTEnqueueKeyboardEditEvent(uint8_t deviceId, uint8_t sensorId, const char* text, int start, int length,
                                 int textLength) {
    // A negative byte count (or no text) sends no text bytes.
    if (textLength < 0 || !text) textLength = 0;
    // The clamp has to come before this cast: a textLength of -1 would otherwise arrive as a byte
    // count of 4294967295.
    return RUDOKeyboardSensor::EnqueueEditEvent(deviceId, sensorId, text, static_cast<uint32_t>(start),
                                                static_cast<uint32_t>(length), static_cast<uint32_t>(textLength));
}

void YUTEnqueueKeyboardKeyEvent(uint8_t deviceId, uint8_t sensorId, int keyId, bool down) {
    // Negative key ids are dropped silently, before the cast could turn -1 into 4294967295; key 0
    // still passes.
    if (keyId < 0) return;
    RUDOKeyboardSensor::EnqueueKeyEvent(deviceId, sensorId, static_cast<uint32_t>(keyId), down);
}

void YUTEnqueueKeyboardTextEvent(uint8_t deviceId, uint8_t sensorId, const char* utf8Text) {
    RUDOKeyboardSensor::EnqueueCharEvent(deviceId, sensorId, utf8Text);
}

bool YUTEnqueuePointerEvent(uint8_t deviceId, uint8_t sensorId, float x, float y) {
    return RUDOPointerSensor::EnqueuePointerEvent(deviceId, sensorId, x, y);
}

bool YUTEnqueueTouchEvent(uint8_t deviceId, uint8_t sensorId, int touchId, bool down, float x, float y) {
    // Unlike key ids, negative touch ids are kept: the cast wraps them, -1 to 4294967295, and
    // distinct ids stay distinct.
    return RUDOTouchSensor::EnqueueTouchEvent(deviceId, sensorId, static_cast<uint32_t>(touchId), down, x, y);
}

void YUTEnqueueWheelEvent(uint8_t deviceId, uint8_t sensorId, float value) {
    RUDOWheelSensor::EnqueueWheelEvent(deviceId, sensorId, value);
}
