/*
 * Passes the host's start-up and step calls to the binding singleton that context initialization
 * sets up; without one, start fails and update does nothing.
 */
#include "rudo-online/RUDOOnlineModule.h"

#include "rudo-online/RUDORemoteStorageIOTask.h"
#include "rudo-online/RUDOSteamworks.h"

void KESPSteamworksContextInitialize() {
    RUDORegisterLuaClasses<RUDORemoteStorageIOTask, RUDOSteamworks>();
    RUDOSteamworks::Affirm();
}

bool KESPSteamworksStart() {
    RUDOSteamworks* binding = RUDOSteamworks::Get();
    return binding && binding->Init() == 0;
}

void KESPSteamworksUpdate() {
    if (RUDOSteamworks* binding = RUDOSteamworks::Get()) binding->Update();
}
