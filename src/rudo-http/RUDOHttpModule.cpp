/*
 * Starts libcurl and civetweb, makes the HTTP classes known to scripts and passes each step on to
 * the URL manager; a step without a manager does nothing.
 */
#include "rudo-http/RUDOHttpModule.h"

#include <civetweb.h>
#include <curl/curl.h>

#include "rudo-http/KESPHttpServer.h"
#include "rudo-http/RUDOHttpTask.h"
#include "rudo-http/RUDOUrlMgrCurl.h"

void RUDOHttpAppInitialize() {
    curl_global_init(CURL_GLOBAL_ALL);
    mg_init_library(0);
}

void RUDOHttpContextInitialize() {
    RUDOUrlMgrCurl::Affirm();
    RUDORegisterLuaClasses<RUDOHttpTaskCurl>();
}

void RUDOHttpUpdate() {
    if (RUDOUrlMgrCurl* manager = RUDOUrlMgrCurl::Get()) manager->Process();
}

void KESPHttpServerContextInitialize() { RUDORegisterLuaClasses<KESPHttpServer>(); }
