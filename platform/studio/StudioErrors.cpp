// The published sentence of every result code, and the GUID text parser.
#include <cctype>
#include <cstring>

#include "studio/Studio.h"

namespace {

// Result codes index this table directly, so the order of the entries is part of its contract:
// entry 0 is success and entry 30 the invalid handle sentence. Many sentences are built from two
// or three adjacent literals that the compiler joins, and only the comma ends an entry. A lost
// comma would merge two sentences, move every later one down by a place and leave the last slot
// null without a compile error, because the size is fixed at 82.
const char* const kStudioErrorSentences[82] = {
    "No errors.",
    "Tried to call a function on a data type that does not allow this type of functionality (ie calling "
    "Sound::lock on a streaming sound).",
    "Error trying to allocate a channel.",
    "The specified channel has been reused to play another sound.",
    "DMA Failure.  See debug output for more information.",
    "DSP connection error.  Connection possibly caused a cyclic dependency or connected dsps with incompatible "
    "buffer counts.",
    "DSP return code from a DSP process query callback.  Tells mixer not to call the process callback and "
    "therefore not consume CPU.  Use this to optimize the DSP graph.",
    "DSP Format error.  A DSP unit may have attempted to connect to this network with the wrong format, or a "
    "matrix may have been set with the wrong size if the target unit has a specified channel map.",
    "DSP is already in the mixer's DSP network. It must be removed before being reinserted or released.",
    "DSP connection error.  Couldn't find the DSP unit specified.",
    "DSP operation error.  Cannot perform operation on this DSP as it is reserved by the system.",
    "DSP return code from a DSP process query callback.  Tells mixer silence would be produced from read, so go "
    "idle and not consume CPU.  Use this to optimize the DSP graph.",
    "DSP operation cannot be performed on a DSP of this type.",
    "Error loading file.",
    "Couldn't perform seek operation.  This is a limitation of the medium (ie netstreams) or the file format.",
    "Media was ejected while reading.",
    "End of file unexpectedly reached while trying to read essential data (truncated?).",
    "End of current chunk reached while trying to read data.",
    "File not found.",
    "Unsupported file or audio format.",
    "There is a version mismatch between the FMOD header and either the FMOD Studio library or the FMOD Low Level "
    "library.",
    "A HTTP error occurred. This is a catch-all for HTTP errors not listed elsewhere.",
    "The specified resource requires authentication or is forbidden.",
    "Proxy authentication is required to access the specified resource.",
    "A HTTP server error occurred.",
    "The HTTP request timed out.",
    "FMOD was not initialized correctly to support this function.",
    "Cannot call this command after System::init.",
    "An error occurred that wasn't supposed to.  Contact support.",
    "Value passed in was a NaN, Inf or denormalized float.",
    "An invalid object handle was used.",
    "An invalid parameter was passed to this function.",
    "An invalid seek position was passed to this function.",
    "An invalid speaker was passed to this function based on the current speaker mode.",
    "The syncpoint did not come from this sound handle.",
    "Tried to call a function on a thread that is not supported.",
    "The vectors passed in are not unit length, or perpendicular.",
    "Reached maximum audible playback count for this sound's soundgroup.",
    "Not enough memory or resources.",
    "Can't use FMOD_OPENMEMORY_POINT on non PCM source data, or non mp3/xma/adpcm data if "
    "FMOD_CREATECOMPRESSEDSAMPLE was used.",
    "Tried to call a command on a 2d sound when the command was meant for 3d sound.",
    "Tried to use a feature that requires hardware support.",
    "Couldn't connect to the specified host.",
    "A socket error occurred.  This is a catch-all for socket-related errors not listed elsewhere.",
    "The specified URL couldn't be resolved.",
    "Operation on a non-blocking socket could not complete immediately.",
    "Operation could not be performed because specified sound/DSP connection is not ready.",
    "Error initializing output device, but more specifically, the output device is already in use and cannot be "
    "reused.",
    "Error creating hardware sound buffer.",
    "A call to a standard soundcard driver failed, which could possibly mean a bug in the driver or resources "
    "were missing or exhausted.",
    "Soundcard does not support the specified format.",
    "Error initializing output device.",
    "The output device has no drivers installed.  If pre-init, FMOD_OUTPUT_NOSOUND is selected as the output "
    "mode.  If post-init, the function just fails.",
    "An unspecified error has been returned from a plugin.",
    "A requested output, dsp unit type or codec was not available.",
    "A resource that the plugin requires cannot be allocated or found. (ie the DLS file for MIDI playback)",
    "A plugin was built with an unsupported SDK version.",
    "An error occurred trying to initialize the recording device.",
    "Reverb properties cannot be set on this channel because a parent channelgroup owns the reverb connection.",
    "Specified instance in FMOD_REVERB_PROPERTIES couldn't be set. Most likely because it is an invalid instance "
    "number or the reverb doesn't exist.",
    "The error occurred because the sound referenced contains subsounds when it shouldn't have, or it doesn't "
    "contain subsounds when it should have.  The operation may also not be able to be performed on a parent "
    "sound.",
    "This subsound is already being used by another sound, you cannot have more than one parent to a sound.  "
    "Null out the other parent's entry first.",
    "Shared subsounds cannot be replaced or moved from their parent stream, such as when the parent stream is an "
    "FSB file.",
    "The specified tag could not be found or there are no tags.",
    "The sound created exceeds the allowable input channel count.  This can be increased using the "
    "'maxinputchannels' parameter in System::setSoftwareFormat.",
    "The retrieved string is too long to fit in the supplied buffer and has been truncated.",
    "Something in FMOD hasn't been implemented when it should be! contact support!",
    "This command failed because System::init or System::setDriver was not called.",
    "A command issued was not supported by this object.  Possibly a plugin without certain callbacks specified.",
    "The version number of this file format is not supported.",
    "The specified bank has already been loaded.",
    "The live update connection failed due to the game already being connected.",
    "The live update connection failed due to the game data being out of sync with the tool.",
    "The live update connection timed out.",
    "The requested event, parameter, bus or vca could not be found.",
    "The Studio::System object is not yet initialized.",
    "The specified resource is not loaded, so it can't be unloaded.",
    "An invalid string was passed to this function.",
    "The specified resource is already locked.",
    "The specified resource is not locked, so it can't be unlocked.",
    "The specified recording driver has been disconnected.",
    "The length provided exceeds the allowable limit.",
};

// Gives the value 0 to 15 of one hex digit in either case, or -1 for any other character. The
// caller has to test for -1 before it shifts the value into a byte.
int StudioHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // tolower is only defined for EOF and values that fit an unsigned char, so a plain char that
    // is negative, such as a byte of UTF-8 text, must be converted first.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // For example 'F' is lowered to 'f', which is 5 past 'a', and 5 + 10 gives 15.
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// The returned pointer refers to a string literal, so it stays valid for the whole run and the
// caller must not free it.
const char* FMOD_ErrorString(FMOD_RESULT result) {
    // The bounds follow the table size: 81 is the last index of 82 entries. A code of -1 or 82
    // gets the fallback sentence instead of a read outside the array. Adding a sentence means
    // changing both numbers.
    if (result < 0 || result > 81) return "Unknown error.";
    return kStudioErrorSentences[result];
}

// Accepts a GUID as 36 characters, or as 38 with braces around it, with hex digits in either case.
// The digits are first gathered in a local buffer and the result is written only once the whole
// text has passed, so a failed call leaves *id as it was.
FMOD_RESULT FMOD_Studio_ParseID(const char* text, FMOD_GUID* id) {
    if (!text || !id) return FMOD_ERR_INVALID_PARAM;
    size_t n = std::strlen(text);
    const char* p = text;
    // Both braces must be present. With only one of them the text is 37 characters long, p and n
    // stay unchanged, and the length test below turns it down.
    if (n == 38 && text[0] == '{' && text[37] == '}') {
        p = text + 1;
        n = 36;
    }
    // The exact length is what lets the loop read p[0] to p[35] with no check for the end of the
    // string.
    if (n != 36) return FMOD_ERR_INVALID_PARAM;
    // 36 characters less 4 hyphens leave 32 digits, two to a byte, which fills these 16 bytes
    // exactly.
    uint8_t bytes[16];
    int b = 0;
    // The loop has no step of its own: the body moves on by one for a hyphen and by two for a pair
    // of digits. The groups hold 8, 4, 4, 4 and 12 digits, all even, so i lands on each of 8, 13,
    // 18 and 23 and a pair never straddles a hyphen.
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (p[i] != '-') return FMOD_ERR_INVALID_PARAM;
            ++i;
            continue;
        }
        // The last pair starts at i = 34, so p[i + 1] reaches index 35 at most.
        int hi = StudioHexDigit(p[i]), lo = StudioHexDigit(p[i + 1]);
        // A hyphen in the wrong place ends here too, since it is not a hex digit.
        if (hi < 0 || lo < 0) return FMOD_ERR_INVALID_PARAM;
        // The shift binds tighter than the or, so "af" becomes 10 * 16 + 15 = 175.
        bytes[b++] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
    }
    // The text is big-endian by field: Data1, Data2, Data3, then Data4 in order.
    id->Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    // The bytes are promoted to int before the shift, and the cast brings the result back to 16
    // bits: 0x12 and 0x34 give 0x1234. A shift by 8 always fits an int, so the widening casts that
    // Data1 needs for its shift by 24 are not needed here.
    id->Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    id->Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    // Data4 is a plain run of bytes, so the last 8 are copied in text order with no regard to the
    // byte order of the machine.
    std::memcpy(id->Data4, bytes + 8, 8);
    return FMOD_OK;
}
