// The host interface: the flat C-callable surface through which the desktop
// host creates the engine context, loads and runs the start script, mounts
// archives, forwards window facts and steps the simulation.
//
//     YUTInitApp();
//     YUTModulesAppInitialize();
//     KESPModulesAppInitialize();              // the packed-archive provider (KESPModules.h)
//     JBContext* context = YUTNewContext();
//     YUTModulesContextInitialize();
//     KESPModulesContextInitialize();          // the studio's modules, the game's classes
//     YUTChangeWorkingDirectory("content/game");
//     YUTMountArchive("_system", "_system.g");
//     if (YUTLoadFuncFromPath("_system/main_package.lua") == 0) YUTCallMain();
//     ...
//     YUTFreeContext(context);
//
// Every function works on the current context. Results: 0 success, -1
// failure (unless noted); every failure is logged with its text. Scripts are
// compiled as text only: precompiled (binary) chunks are refused, since the
// virtual machine does not verify them.
#pragma once

#include <cstddef>
#include <cstdint>

class JBContext;
struct lua_State;

// --- process and context -------------------------------------------------------
void YUTInitApp();
void YUTModulesAppInitialize();
JBContext* YUTNewContext();
void YUTModulesContextInitialize();
// The engine modules' per-step update: one simulation update.
void YUTModulesUpdate();
void YUTFreeContext(JBContext* context);
JBContext* YUTCurrentContext();
// Called by each later YUTNewContext with the new main state once it is open,
// before any class registers (null: none); tests watch what a context
// publishes through it.
void YUTSetLuaOpenedHook(void (*hook)(lua_State*));

// --- files -------------------------------------------------------------------------
char* YUTReadWorkingDirectory(char* buffer, size_t size);
int YUTChangeWorkingDirectory(const char* path);
int YUTMountArchive(const char* virtualPath, const char* archivePath);

// --- script loading and calling ------------------------------------------------------
int YUTLoadFuncFromPath(const char* path);
int YUTLoadFuncFromMemory(const void* data, size_t size, const char* chunkName, bool isText);
int YUTLoadFuncFromText(const char* text, size_t size, const char* chunkName);
int YUTCallMain();
int YUTCallMainWithArgArray(const char* programName, const char* scriptName, int count, char** values,
                            bool asParameters);
int YUTCallMainWithArgLine(const char* programName, const char* scriptName, char* line, bool asParameters);
// The message of the last load or call that failed in this context ("" when
// none has): the compiler's or the script's error, or the missing file. It
// is logged as well; a host shows it where the log is not seen.
const char* YUTGetLastError();

// --- module initialisation ---------------------------------------------------------
// The modules' start-up and update (YUTModulesAppInitialize,
// YUTModulesContextInitialize, YUTModulesUpdate and the functions below) are
// defined by the modules' library (src/rudo-modules), which a program links
// beside this interface; the interface itself keeps only what every module
// set needs.
// The simulation's managers (nodes, actions, graphics, image formats, vertex
// formats, shaders, materials, input, the simulation, the render manager with
// its hand-over hooks): the first step of YUTInitSimContext.
void YUTAffirmSimManagers();
void YUTOpenLuaExtensions();
// The physics module: registers the physics classes (the first engine module).
void YUTInitBox2DContext();
void YUTInitSimContext();
void YUTSteerContextInitialize();
void YUTInitUtilContext();

// --- simulation and rendering -----------------------------------------------------
void YUTUpdateSim();
void YUTSyncRenderState();
void YUTRender();
void YUTDetectGraphicsContext();
double YUTGetRenderFrameRate();
bool YUTIsRenderAsync();
// The host chooses its main loop: the scripts' switch is fixed from now on.
// True for the two-thread loop.
bool YUTChooseRenderLoop();
void YUTSetRenderManagerFlag(bool value);
bool YUTIsRenderSkipped();
bool YUTIsSimRunning();
void YUTRequestQuit();
void YUTSetFocus(bool gained);
void YUTResizeView(int width, int height);
void YUTSetDisplayDpi(int dpi);
void YUTSetDisplaySize(int width, int height);

// --- input set-up and input events (device and sensor ids are bytes) --------------
// The bool results are true when the record was accepted.
void YUTReserveInputDevices(uint8_t count);
void YUTReserveInputDeviceSensors(uint8_t deviceId, uint8_t count);
void YUTSetInputConfigurationName(const char* name);
void YUTSetInputDevice(uint8_t deviceId, const char* name);
void YUTSetInputDeviceButton(uint8_t deviceId, uint8_t sensorId, const char* name);
void YUTSetInputDeviceKeyboard(uint8_t deviceId, uint8_t sensorId, const char* name);
void YUTSetInputDevicePointer(uint8_t deviceId, uint8_t sensorId, const char* name);
void YUTSetInputDeviceTouch(uint8_t deviceId, uint8_t sensorId, const char* name);
void YUTSetInputDeviceWheel(uint8_t deviceId, uint8_t sensorId, const char* name);
bool YUTEnqueueButtonEvent(uint8_t deviceId, uint8_t sensorId, bool down);
bool YUTEnqueueKeyboardEditEvent(uint8_t deviceId, uint8_t sensorId, const char* text, int start, int length,
                                 int textLength);
void YUTEnqueueKeyboardKeyEvent(uint8_t deviceId, uint8_t sensorId, int keyId, bool down);
void YUTEnqueueKeyboardTextEvent(uint8_t deviceId, uint8_t sensorId, const char* utf8Text);
bool YUTEnqueuePointerEvent(uint8_t deviceId, uint8_t sensorId, float x, float y);
bool YUTEnqueueTouchEvent(uint8_t deviceId, uint8_t sensorId, int touchId, bool down, float x, float y);
void YUTEnqueueWheelEvent(uint8_t deviceId, uint8_t sensorId, float value);

// --- host window callbacks (stored in the simulation singleton) ---------------------
void YUTSetEnterFullscreenCallback(void (*callback)());
void YUTSetExitFullscreenCallback(void (*callback)());
void YUTSetOpenWindowCallback(void (*callback)(const char* title, int width, int height));
void YUTSetRaiseWindowCallback(void (*callback)());
void YUTSetTextInputRectCallback(void (*callback)(int xMin, int yMin, int xMax, int yMax));
void YUTSetShowCursorCallback(void (*callback)());
void YUTSetHideCursorCallback(void (*callback)());
void YUTSetClipboardReadCallback(void (*callback)(char* buffer, int size));
void YUTSetClipboardWriteCallback(void (*callback)(const char* text));
void YUTSetRelativeMouseCallback(void (*callback)(bool enabled));
void YUTSetStartTextInputCallback(void (*callback)());
void YUTSetStopTextInputCallback(void (*callback)());
