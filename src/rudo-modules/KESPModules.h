// The studio modules' lists: what start-up runs for the studio's modules
// right after the engine modules' lists of the host interface (YUTHost.h).
//
//     YUTModulesAppInitialize();      KESPModulesAppInitialize();       // once per process
//     YUTNewContext();
//     YUTModulesContextInitialize();  KESPModulesContextInitialize();   // once per context
//     YUTModulesUpdate();             KESPModulesUpdate();              // once per simulation step
#pragma once

// The packed-archive provider.
void KESPModulesAppInitialize();
// The packed-archive tools, audio, the online services, the network classes
// and manager, the HTTP endpoint, the script extension modules, the game's
// classes.
void KESPModulesContextInitialize();
// Audio's update (every studio system, in creation order), the online
// services' callbacks, then the network manager's step.
void KESPModulesUpdate();

// The game module's classes, in the module's order: the last step of
// KESPModulesContextInitialize.
void RegisterGameLuaClasses();
