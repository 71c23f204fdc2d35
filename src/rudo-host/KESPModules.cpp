// The studio modules' lists. Of the studio's modules only the packed-archive
// provider and tools, the online services, the HTTP endpoint, the script
// extension modules and the game's classes exist; audio, the debug
// interface, the network and the movie player have no module yet, and take
// their places in these lists when they come.
#include "rudo-host/KESPModules.h"

#include "rudo-files/KESPKOVHelper.h"
#include "rudo-host/KESPKOVArchive.h"
#include "rudo-host/YUTClassLists.h"
#include "rudo-http/RUDOHttpModule.h"
#include "rudo-luaext/KESPLuaExtensions.h"
#include "rudo-online/RUDOOnlineModule.h"

void KESPModulesAppInitialize() { KESPKOVRegisterArchiveProvider(); }

void KESPModulesContextInitialize() {
    KESPKOVRegisterHelper();
    KESPSteamworksContextInitialize();
    KESPHttpServerContextInitialize();
    KESPOpenLuaExtensions();
    RegisterGameLuaClasses();
}

// After the simulation step: the online services' callbacks.
void KESPModulesUpdate() { KESPSteamworksUpdate(); }
