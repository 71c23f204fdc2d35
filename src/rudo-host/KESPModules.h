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
// The packed-archive tools, the online services, the HTTP endpoint, the
// script extension modules, the game's classes.
void KESPModulesContextInitialize();
// The online services' callbacks.
void KESPModulesUpdate();

// The game module's classes, in the module's order: the last step of
// KESPModulesContextInitialize.
void RegisterGameLuaClasses();
