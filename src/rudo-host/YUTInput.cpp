// The host interface's input functions: set-up of devices and sensors and
// the input records, forwarded to the input manager.
#include <chrono>
#include <cstring>

#include "rudo-host/YUTHost.h"
#include "rudo-host/standin/RUDOInputMgr.h"

namespace {

RUDOInputMgr* Input() { return RUDOInputMgr::Get(); }

// Decodes one UTF-8 code point at *p (advancing it); malformed bytes give
// U+FFFD and move on by one byte.
uint32_t NextCodePoint(const unsigned char*& p) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = (c >= 0xf0 && c < 0xf8) ? 3 : (c >= 0xe0) ? 2 : (c >= 0xc0) ? 1 : -1;
    if (extra < 0) return 0xfffd;
    uint32_t cp = c & (0x3f >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((*p & 0xc0) != 0x80) return 0xfffd;
        cp = (cp << 6) | (*p++ & 0x3f);
    }
    return cp;
}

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

#define YUT_SENSOR_SETTER(Fn, Kind)                                                                      \
    void Fn(uint8_t deviceId, uint8_t sensorId, const char* name) {                                      \
        if (RUDOInputMgr* input = Input()) input->SetSensor(deviceId, sensorId, RUDOSensor::Kind, name); \
    }
YUT_SENSOR_SETTER(YUTSetInputDeviceButton, BUTTON)
YUT_SENSOR_SETTER(YUTSetInputDeviceKeyboard, KEYBOARD)
YUT_SENSOR_SETTER(YUTSetInputDevicePointer, POINTER)
YUT_SENSOR_SETTER(YUTSetInputDeviceTouch, TOUCH)
YUT_SENSOR_SETTER(YUTSetInputDeviceWheel, WHEEL)

bool YUTEnqueueButtonEvent(uint8_t deviceId, uint8_t sensorId, bool down) {
    RUDOInputMgr* input = Input();
    if (!input || !input->WriteEventHeader(deviceId, sensorId, RUDOSensor::BUTTON)) return false;
    input->Write(static_cast<uint8_t>(down ? 1 : 0));
    return true;
}

bool YUTEnqueueKeyboardEditEvent(uint8_t deviceId, uint8_t sensorId, const char* text, int start, int length,
                                 int textLength) {
    RUDOInputMgr* input = Input();
    if (textLength < 0 || (textLength > 0 && !text)) textLength = 0;
    if (!input || !input->WriteEventHeader(deviceId, sensorId, RUDOSensor::KEYBOARD)) return false;
    input->Write(static_cast<uint32_t>(2));
    input->Write(static_cast<uint32_t>(start));
    input->Write(static_cast<uint32_t>(length));
    input->Write(static_cast<uint32_t>(textLength));
    if (textLength > 0) input->WriteBytes(text, static_cast<size_t>(textLength));
    return true;
}

void YUTEnqueueKeyboardKeyEvent(uint8_t deviceId, uint8_t sensorId, int keyId, bool down) {
    RUDOInputMgr* input = Input();
    if (!input || keyId < 0 || keyId >= 512) return;
    if (!input->WriteEventHeader(deviceId, sensorId, RUDOSensor::KEYBOARD)) return;
    input->Write(static_cast<uint32_t>(0));
    input->Write(static_cast<uint32_t>(keyId));
    input->Write(static_cast<uint8_t>(down ? 1 : 0));
}

void YUTEnqueueKeyboardTextEvent(uint8_t deviceId, uint8_t sensorId, const char* utf8Text) {
    RUDOInputMgr* input = Input();
    if (!input || !utf8Text) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8Text);
    while (*p) {
        uint32_t cp = NextCodePoint(p);
        if (cp <= 31) continue;
        if (!input->WriteEventHeader(deviceId, sensorId, RUDOSensor::KEYBOARD)) return;
        input->Write(static_cast<uint32_t>(1));
        input->Write(cp);
    }
}

bool YUTEnqueuePointerEvent(uint8_t deviceId, uint8_t sensorId, float x, float y) {
    RUDOInputMgr* input = Input();
    if (!input || !input->WriteEventHeader(deviceId, sensorId, RUDOSensor::POINTER)) return false;
    input->Write(x);
    input->Write(y);
    return true;
}

bool YUTEnqueueTouchEvent(uint8_t deviceId, uint8_t sensorId, int touchId, bool down, float x, float y) {
    RUDOInputMgr* input = Input();
    if (!input || !input->WriteEventHeader(deviceId, sensorId, RUDOSensor::TOUCH)) return false;
    input->Write(static_cast<uint32_t>(down ? 0 : 2));
    input->Write(static_cast<uint32_t>(touchId));
    input->Write(x);
    input->Write(y);
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    input->Write(static_cast<float>(now));
    return true;
}

void YUTEnqueueWheelEvent(uint8_t deviceId, uint8_t sensorId, float value) {
    RUDOInputMgr* input = Input();
    if (!input || !input->WriteEventHeader(deviceId, sensorId, RUDOSensor::WHEEL)) return;
    input->Write(value);
}
