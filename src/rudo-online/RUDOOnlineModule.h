// The online services module entries the studio's module lists and the
// host's start-up call.
#pragma once

// Per context: the classes "RUDORemoteStorageIOTask" and "RUDOSteamworks",
// and the singleton.
void KESPSteamworksContextInitialize();
// Once, from the host's start-up: starts the platform for the current
// context's binding. True when it is online.
bool KESPSteamworksStart();
// Per step, after the simulation step: the platform's callbacks.
void KESPSteamworksUpdate();
