// A bank as scripts see it: loaded by its system's "loadBankFile" through
// the layer's custom loading, with four file callbacks that read the bank
// file through the virtual file system (so banks load from mounted
// archives too), on the caller's thread or the layer's loader thread.
//
//     RUDOFMODStudioBank* bank = new RUDOFMODStudioBank;
//     bank->mSystem = system;
//     if (!bank->Load("sound/main.bank", true)) delete bank;   // printed why
//
// Script face: RUDOFMODStudioBankLua.cpp.
#pragma once

#include <string>

#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-audio/RUDOFMODStudioSystemObject.h"

class RUDOFMODStudioBank : public RUDOFMODStudioSystemObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioBank)
    RUDOFMODStudioBank() { JB_RTTI_INIT(RUDOFMODStudioSystemObject); }
    // Unloads the bank (result not checked) when it has a handle.
    ~RUDOFMODStudioBank() override;

    // Loads the file at `path` (stored absolute); true when the layer took
    // the load. Needs mSystem.
    // `asker`: the script line that asked, for the failure's report.
    bool Load(const char* path, bool blocking, const std::string& asker = std::string());
    // Entry `index` of the bank's string table: its GUID text and path;
    // false without a handle or on a failure (printed).
    bool GetStringInfo(int index, std::string& id, std::string& path) const;

    // The file callbacks: they open mPath (the wrapper is the user data),
    // never the name the layer passes.
    static FMOD_RESULT FileOpen(const char* name, unsigned* filesize, void** handle, void* userdata);
    static FMOD_RESULT FileClose(void* handle, void* userdata);
    static FMOD_RESULT FileRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
    static FMOD_RESULT FileSeek(void* handle, unsigned pos, void* userdata);

    std::string mPath;
};
