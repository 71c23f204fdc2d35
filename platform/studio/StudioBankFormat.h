// The bank file of our studio layer: what a bank holds, and the writer the
// bank compiler (host/tools/studiobank.cpp) and the tests make banks with.
//
// Layout, little-endian throughout:
//   "SBNK", u32 version (1), u32 chunk count, then per chunk
//   { char id[4], u32 offset, u32 size }, then the chunks at their offsets.
// Chunks: "BANK" (guid, path), "STRS" (u32 n, n × { guid, text }),
// "BUSS" (u32 n, n × { guid, path }), "VCAS" (u32 n, n × { guid, path,
// u32 m, m × bus path }), "PRMS" (the global parameters), "EVTS" (u32 n, n ×
// event) and "SMPL" (u32 n, n × { u32 format, u32 size, bytes }: a whole
// WAV or Ogg Vorbis file each). Texts are u16 length and bytes; a guid is
// its 16 bytes in record order (Data1, Data2, Data3 little-endian, Data4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studio/Studio.h"

namespace studiobank {

constexpr uint32_t kVersion = 1;
enum : uint32_t { SOUND_WAV = 1, SOUND_OGG = 2 };
enum : uint32_t { ROLLOFF_INVERSE = 0, ROLLOFF_LINEAR = 1 };
enum : uint32_t {
    EVENT_3D = 0x1,
    EVENT_ONESHOT = 0x2,
    EVENT_STREAM = 0x4,
    EVENT_SNAPSHOT = 0x8,
    EVENT_CUE = 0x10,
    EVENT_LOOP = 0x20,
};

struct Parameter {
    std::string name;
    FMOD_STUDIO_PARAMETER_ID id{0, 0};  // {0, 0}: derived from the name
    float minimum = 0, maximum = 1, defaultValue = 0;
    uint32_t type = 0, flags = 0;
};

struct UserProperty {
    std::string name;
    int type = FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER;
    int intValue = 0;  // integer and boolean
    float floatValue = 0;
    std::string stringValue;
};

struct Event {
    std::string path;  // "event:/..."
    FMOD_GUID guid{};  // all zero: derived from the path
    std::string bus = "bus:/";
    uint32_t flags = 0;
    int32_t lengthMs = -1;  // -1: the sound's length
    float minDistance = 1, maxDistance = 20, soundSize = 0;
    uint32_t rolloff = ROLLOFF_INVERSE;
    float volume = 1;
    uint32_t fadeOutMs = 100;
    int32_t sound = -1;  // index into the bank's sounds; -1 silent
    std::vector<Parameter> parameters;
    std::vector<UserProperty> properties;
};

struct Bus {
    std::string path;  // "bus:/..."
    FMOD_GUID guid{};
};

struct Vca {
    std::string path;  // "vca:/..."
    FMOD_GUID guid{};
    std::vector<std::string> buses;  // the buses it scales
};

struct Sound {
    uint32_t format = SOUND_WAV;
    std::vector<uint8_t> bytes;
};

struct Bank {
    std::string path;  // "bank:/..."
    FMOD_GUID guid{};
    std::vector<Event> events;
    std::vector<Bus> buses;
    std::vector<Vca> vcas;
    std::vector<Parameter> globals;
    std::vector<Sound> sounds;
};

// A stable GUID made from a path (the same path always gives the same GUID).
FMOD_GUID GuidFromText(const std::string& text);
// A stable parameter id made from a name.
FMOD_STUDIO_PARAMETER_ID ParameterIdFromText(const std::string& text);
// The bank file; GUIDs and ids left zero are derived first.
std::vector<uint8_t> Write(const Bank& bank);
// The sound format of a file's bytes (by its magic), or 0.
uint32_t SniffSound(const std::vector<uint8_t>& bytes);

}  // namespace studiobank
