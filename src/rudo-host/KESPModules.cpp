// The studio modules' lists. Of the studio's modules only the packed-archive
// provider and tools, the script extension modules and the game's classes
// and the HTTP endpoint exist; audio, the platform services, the debug
// interface, the network and the movie player have no module yet, and take
// their places in these lists when they come.
#include "rudo-host/KESPModules.h"

#include "rudo-files/KESPKOVHelper.h"
#include "rudo-host/KESPKOVArchive.h"
#include "rudo-host/YUTClassLists.h"
#include "rudo-http/RUDOHttpModule.h"
#include "rudo-luaext/KESPLuaExtensions.h"

void KESPModulesAppInitialize() { KESPKOVRegisterArchiveProvider(); }

void KESPModulesContextInitialize() {
    KESPKOVRegisterHelper();
    KESPHttpServerContextInitialize();
    KESPOpenLuaExtensions();
    RegisterGameLuaClasses();
}

void KESPModulesUpdate() {}
