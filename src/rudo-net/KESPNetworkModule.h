// The network layer's module entries in the studio's module lists.
#pragma once

// Registers the network classes (KESPNetworkHost, KESPNetworkPeer,
// KESPNetworkBroadcastClient, KESPNetworkBroadcastServer, KESPNetworkRPC,
// then the manager's singleton class) and creates the context's manager.
void KESPNetworkContextInitialize();
// Steps the context's manager: once per simulation step, after the step.
void KESPNetworkUpdate();
