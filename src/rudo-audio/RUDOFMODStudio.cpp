/*
 * Turns FMOD results into a yes or no for the caller, printing each failure, and formats GUIDs as
 * text.
 */
#include "rudo-audio/RUDOFMODStudio.h"

#include <cstdio>

#include "jb-vfs/JBVfsStdio.h"

bool RUDOFMODStudioCheck(FMOD_RESULT result) {
    if (result == FMOD_OK) return true;
    jb_printf("FMOD Error: %d - %s\n", result, FMOD_ErrorString(result));
    return false;
}

bool RUDOFMODStudioCheck(FMOD_RESULT result, const std::string& subject, const std::string& asker) {
    if (result == FMOD_OK) return true;
    std::string about = subject;
    // An empty subject with asker main.lua:3 gives "(asked at main.lua:3)"; when both are present
    // a comma joins them.
    if (!asker.empty()) about += (about.empty() ? "asked at " : ", asked at ") + asker;
    if (about.empty()) return RUDOFMODStudioCheck(result);
    jb_printf("FMOD Error: %d - %s (%s)\n", result, FMOD_ErrorString(result), about.c_str());
    return false;
}

std::string RUDOFMODStudioGuidText(const FMOD_GUID& g) {
    // The 38 characters and the terminating zero fill this exactly, so a longer format needs a
    // larger buffer.
    char text[39];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}
