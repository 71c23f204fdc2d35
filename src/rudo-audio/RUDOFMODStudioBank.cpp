/*
 * Loads an FMOD bank by letting FMOD read it through the virtual file system. Load passes the
 * object itself as user data; FileOpen uses it to find mPath and hands back the open file, which
 * the read, seek and close callbacks then receive as their handle. A non-blocking load may run
 * them on another thread after Load has returned, so the object must stay alive and mPath
 * unchanged until the file is open.
 */
#include "rudo-audio/RUDOFMODStudioBank.h"

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"

bool RUDOFMODStudioBank::GetStringInfo(int index, std::string& id, std::string& path) const {
    if (!mHandle) return false;
    FMOD_GUID guid{};
    char text[1024];
    int retrieved = 0;
    auto* bank = static_cast<FMOD_STUDIO_BANK*>(mHandle);
    // On a failure id and path keep what the caller had; a string too long for the buffer counts
    // as one.
    if (!RUDOFMODStudioCheck(FMOD_Studio_Bank_GetStringInfo(bank, index, &guid, text, sizeof text, &retrieved)))
        return false;
    id = RUDOFMODStudioGuidText(guid);
    path = text;
    return true;
}

RUDOFMODStudioBank::~RUDOFMODStudioBank() {
    if (mHandle) FMOD_Studio_Bank_Unload(static_cast<FMOD_STUDIO_BANK*>(mHandle));
}

bool RUDOFMODStudioBank::Load(const char* path, bool blocking, const std::string& asker) {
    FMOD_STUDIO_SYSTEM* studio = mSystem ? mSystem->mStudioSystem : nullptr;
    // Set before the load call, because FileOpen reads mPath while that call is still running.
    mPath = JBFileSys::GetAbsoluteFilePath(path);
    FMOD_STUDIO_BANK_INFO info{};
    info.size = static_cast<int>(sizeof info);
    info.userdata = this;
    // Length 0 makes FMOD hand the pointer itself to the callbacks instead of a copy of the bytes
    // behind it.
    info.userdatalength = 0;
    info.opencallback = &FileOpen;
    info.closecallback = &FileClose;
    info.readcallback = &FileRead;
    info.seekcallback = &FileSeek;
    const uint32_t flags = blocking ? FMOD_STUDIO_LOAD_BANK_NORMAL : FMOD_STUDIO_LOAD_BANK_NONBLOCKING;
    FMOD_STUDIO_BANK* bank = nullptr;
    if (!RUDOFMODStudioCheck(FMOD_Studio_System_LoadBankCustom(studio, &info, flags, &bank),
                             "bank file \"" + mPath + "\"", asker)) {
        mHandle = nullptr;
        return false;
    }
    mHandle = bank;
    return true;
}

FMOD_RESULT RUDOFMODStudioBank::FileOpen(const char* name, unsigned* filesize, void** handle, void* userdata) {
    (void)name;
    RUDOFMODStudioBank* self = static_cast<RUDOFMODStudioBank*>(userdata);
    JBVfsFile* file = jb_fopen(self->mPath.c_str(), "rb");
    if (!file) return FMOD_ERR_FILE_NOTFOUND;
    // A size that cannot be measured is a bad file, not a short one.
    if (jb_fseek(file, 0, SEEK_END) != 0) {
        jb_fclose(file);
        return FMOD_ERR_FILE_BAD;
    }
    const int32_t size = jb_ftell(file);
    // The offset at the end is the size; without the return to the start, the first read would
    // find nothing.
    if (size < 0 || jb_fseek(file, 0, SEEK_SET) != 0) {
        jb_fclose(file);
        return FMOD_ERR_FILE_BAD;
    }
    *filesize = static_cast<unsigned>(size);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT RUDOFMODStudioBank::FileClose(void* handle, void* userdata) {
    (void)userdata;
    jb_fclose(static_cast<JBVfsFile*>(handle));
    return FMOD_OK;
}

FMOD_RESULT RUDOFMODStudioBank::FileRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread,
                                         void* userdata) {
    (void)userdata;
    *bytesread = 0;
    const size_t got = jb_fread(buffer, 1, sizebytes, static_cast<JBVfsFile*>(handle));
    *bytesread = static_cast<unsigned>(got);
    // With 100 bytes left and 4096 asked for, bytesread is 100 and the result is end of file.
    return got < sizebytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

// Positions from 0x80000000 up are refused, since the cast to a signed offset would make them
// negative.
FMOD_RESULT RUDOFMODStudioBank::FileSeek(void* handle, unsigned pos, void* userdata) {
    (void)userdata;
    // A failed seek is told: reading on from the wrong place would load garbage.
    if (pos > 0x7fffffffu || jb_fseek(static_cast<JBVfsFile*>(handle), static_cast<int32_t>(pos), SEEK_SET) != 0)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    return FMOD_OK;
}
