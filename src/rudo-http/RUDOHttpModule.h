// The HTTP module entries the host's module lists call.
#pragma once

// Once per process, before any context: libcurl's and the web server
// library's global initialisation.
void RUDOHttpAppInitialize();
// Per context: the URL manager, and the class "RUDOHttpTaskCurl".
void RUDOHttpContextInitialize();
// Per step, before the simulation step: the URL manager's processing.
void RUDOHttpUpdate();
// Per context (studio modules): the class "KESPHttpServer".
void KESPHttpServerContextInitialize();
