// studiobank: the bank compiler of the studio sound layer. A bank
// description (JSON), or a folder of sound files, in; a bank file out:
//
//     studiobank description.json out.bank
//     studiobank sounds/ out.bank
//
// A folder is described as: the bank "bank:/<folder name>", and for every
// WAV or Ogg Vorbis file in it or its subfolders (".wav", ".ogg", in any
// case; in name order) a one-shot 2D event named by its path without the
// extension ("ui/click.wav": "event:/ui/click"), played through the master
// bus. Anything more (buses, loops, sound in space, parameters) takes a
// description.
//
// The description:
//   { "path": "bank:/Main",                       (required)
//     "guid": "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}",   (any object; else made from its path)
//     "buses": [ { "path": "bus:/sfx" } ],
//     "vcas": [ { "path": "vca:/all", "buses": ["bus:/sfx"] } ],
//     "parameters": [ <parameter> ],                (global ones)
//     "events": [ { "path": "event:/tone", "sound": "tone.ogg", "bus": "bus:/sfx",
//                   "3d": true, "oneshot": false, "loop": true, "stream": false,
//                   "snapshot": false, "cue": false,
//                   "min_distance": 1, "max_distance": 20, "sound_size": 0,
//                   "rolloff": "inverse" | "linear", "volume": 1, "fade_out_ms": 100,
//                   "length_ms": -1, "parameters": [ <parameter> ],
//                   "properties": [ { "name": "n", "value": 3 | true | 0.5 | "text" } ] } ] }
//   <parameter>: { "name": "Speed", "min": 0, "max": 1, "default": 0,
//                  "readonly": false, "global": false }
// Sound files (WAV or Ogg Vorbis) are read relative to the description's
// folder and stored whole, each file once. Exit codes: 0 written, 1 bad
// description or unreadable sound, 2 usage.
#include <jansson.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "studio/Studio.h"
#include "studio/StudioBankFormat.h"

namespace {

// Turns a bank description held as JSON into the in-memory bank that is then serialised and
// written. Compile walks the tree once: the bank's own path, then buses, VCAs, global parameters
// and events, each checked before it is added. Event calls Sound, which loads a file on first use
// and hands back its index in the bank. A step that fails leaves a message in error and returns a
// failure value up to Compile's caller, which must then discard the half-filled bank. The folder
// field must be set before Compile runs, and be empty or end in a slash.
struct Compiler {
    std::string folder;
    std::string error;
    std::map<std::string, int32_t> soundIndex;
    studiobank::Bank bank;

    // Keeps the first message only, so the most specific cause survives while the failure passes
    // up. The constant false lets a caller write "return Fail(...)".
    bool Fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }

    // A missing key and a value of the wrong type both give the default. An item that is not an
    // object reads as empty too, so the checks on names and paths catch it.
    std::string Text(json_t* object, const char* key, const char* def = "") {
        json_t* v = json_object_get(object, key);
        return json_is_string(v) ? json_string_value(v) : def;
    }
    // Accepts integers and reals alike; a number written as a string, such as "5", gives the
    // default.
    double Number(json_t* object, const char* key, double def) {
        json_t* v = json_object_get(object, key);
        return json_is_number(v) ? json_number_value(v) : def;
    }
    // Only the JSON literal true sets a flag: 1 or "true" counts as unset.
    bool Flag(json_t* object, const char* key) { return json_is_true(json_object_get(object, key)); }

    // A guid that is present must parse, or the whole compile fails. An explicit null counts as
    // present, since jansson returns a real value for it, and is refused.
    bool Guid(json_t* object, const std::string& path, FMOD_GUID& out) {
        json_t* v = json_object_get(object, "guid");
        if (!v) {
            out = studiobank::GuidFromText(path);
            return true;
        }
        if (!json_is_string(v) || FMOD_Studio_ParseID(json_string_value(v), &out) != FMOD_OK)
            return Fail("bad guid of " + path);
        return true;
    }

    // Serves both the events' lists and the global one. A missing list is valid and adds nothing,
    // but any other value that is not an array is an error.
    bool Parameters(json_t* list, std::vector<studiobank::Parameter>& out) {
        if (!list) return true;
        if (!json_is_array(list)) return Fail("\"parameters\" is not an array");
        size_t i;
        json_t* p;
        json_array_foreach(list, i, p) {
            studiobank::Parameter param;
            param.name = Text(p, "name");
            if (param.name.empty()) return Fail("a parameter has no name");
            param.minimum = static_cast<float>(Number(p, "min", 0));
            param.maximum = static_cast<float>(Number(p, "max", 1));
            // The default falls back to the minimum, not to zero: min 2 and max 5 with no default
            // gives 2.
            param.defaultValue = static_cast<float>(Number(p, "default", param.minimum));
            // The defaults take part in this test: a parameter with min 3 and no max gets max 1
            // and is refused.
            if (param.maximum < param.minimum) return Fail("parameter " + param.name + ": max below min");
            param.flags = (Flag(p, "readonly") ? FMOD_STUDIO_PARAMETER_READONLY : 0u) |
                          (Flag(p, "global") ? FMOD_STUDIO_PARAMETER_GLOBAL : 0u);
            // The name is the only input to the id, not the event that holds the parameter.
            param.id = studiobank::ParameterIdFromText(param.name);
            out.push_back(param);
        }
        return true;
    }

    // Returns the sound's index in bank.sounds, loading it the first time a name is seen, or -2
    // after recording an error. Names are looked up as the description spells them.
    int32_t Sound(const std::string& name) {
        auto found = soundIndex.find(name);
        if (found != soundIndex.end()) return found->second;
        // An absolute name is used as it is; any other is joined directly to folder, which
        // therefore has to carry its own trailing slash.
        const std::string path = !name.empty() && name[0] == '/' ? name : folder + name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Fail("cannot read sound " + path);
            return -2;
        }
        studiobank::Sound sound;
        sound.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The format comes from the bytes, so the file's extension plays no part here; zero means
        // neither format was recognised.
        sound.format = studiobank::SniffSound(sound.bytes);
        if (!sound.format) {
            Fail("not a WAV or Ogg Vorbis file: " + path);
            return -2;
        }
        // Taken before the push, when the size equals the position the new sound will get.
        const int32_t index = static_cast<int32_t>(bank.sounds.size());
        bank.sounds.push_back(std::move(sound));
        soundIndex[name] = index;
        return index;
    }

    // Builds the event in a local and adds it to the bank only after every check has passed.
    bool Event(json_t* e) {
        studiobank::Event ev;
        ev.path = Text(e, "path");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (ev.path.rfind("event:/", 0) != 0) return Fail("an event path must begin with event:/");
        if (!Guid(e, ev.path, ev.guid)) return false;
        ev.bus = Text(e, "bus", "bus:/");
        ev.flags = (Flag(e, "3d") ? studiobank::EVENT_3D : 0u) | (Flag(e, "oneshot") ? studiobank::EVENT_ONESHOT : 0u) |
                   (Flag(e, "stream") ? studiobank::EVENT_STREAM : 0u) |
                   (Flag(e, "snapshot") ? studiobank::EVENT_SNAPSHOT : 0u) |
                   (Flag(e, "cue") ? studiobank::EVENT_CUE : 0u) | (Flag(e, "loop") ? studiobank::EVENT_LOOP : 0u);
        ev.lengthMs = static_cast<int32_t>(Number(e, "length_ms", -1));
        ev.minDistance = static_cast<float>(Number(e, "min_distance", 1));
        ev.maxDistance = static_cast<float>(Number(e, "max_distance", 20));
        // Equal distances pass. The defaults count here too: a min_distance of 30 with no
        // max_distance is compared with 20 and refused.
        if (ev.minDistance < 0 || ev.maxDistance < ev.minDistance) return Fail(ev.path + ": bad distances");
        ev.soundSize = static_cast<float>(Number(e, "sound_size", 0));
        const std::string rolloff = Text(e, "rolloff", "inverse");
        if (rolloff != "inverse" && rolloff != "linear") return Fail(ev.path + ": rolloff is inverse or linear");
        ev.rolloff = rolloff == "linear" ? studiobank::ROLLOFF_LINEAR : studiobank::ROLLOFF_INVERSE;
        ev.volume = static_cast<float>(Number(e, "volume", 1));
        ev.fadeOutMs = static_cast<uint32_t>(Number(e, "fade_out_ms", 100));
        const std::string sound = Text(e, "sound");
        if (!sound.empty()) {
            ev.sound = Sound(sound);
            // Sound gives -2 on failure and has already recorded why, so no new message is needed.
            if (ev.sound < -1) return false;
        }
        if (!Parameters(json_object_get(e, "parameters"), ev.parameters)) return false;
        if (json_t* props = json_object_get(e, "properties")) {
            if (!json_is_array(props)) return Fail(ev.path + ": \"properties\" is not an array");
            size_t i;
            json_t* p;
            json_array_foreach(props, i, p) {
                studiobank::UserProperty up;
                up.name = Text(p, "name");
                json_t* v = json_object_get(p, "value");
                // The JSON spelling picks the type: 3 is stored as an integer, 3.0 as a float. A
                // missing value, null, array or object falls through to the error.
                if (json_is_integer(v)) {
                    up.type = FMOD_STUDIO_USER_PROPERTY_TYPE_INTEGER;
                    up.intValue = static_cast<int>(json_integer_value(v));
                } else if (json_is_boolean(v)) {
                    up.type = FMOD_STUDIO_USER_PROPERTY_TYPE_BOOLEAN;
                    up.intValue = json_is_true(v) ? 1 : 0;
                } else if (json_is_real(v)) {
                    up.type = FMOD_STUDIO_USER_PROPERTY_TYPE_FLOAT;
                    up.floatValue = static_cast<float>(json_real_value(v));
                } else if (json_is_string(v)) {
                    up.type = FMOD_STUDIO_USER_PROPERTY_TYPE_STRING;
                    up.stringValue = json_string_value(v);
                } else {
                    return Fail(ev.path + ": property " + up.name + " has no value");
                }
                ev.properties.push_back(up);
            }
        }
        bank.events.push_back(ev);
        return true;
    }

    bool Compile(json_t* root) {
        if (!json_is_object(root)) return Fail("the description is not an object");
        bank.path = Text(root, "path");
        if (bank.path.rfind("bank:/", 0) != 0) return Fail("the bank path must begin with bank:/");
        if (!Guid(root, bank.path, bank.guid)) return false;
        size_t i;
        json_t* item;
        // Jansson reports size 0 for a missing key or a value that is not an array, so such a
        // section is simply empty.
        json_array_foreach(json_object_get(root, "buses"), i, item) {
            studiobank::Bus bus;
            bus.path = Text(item, "path");
            // The bare "bus:/" is refused because it names the master bus, which events use by
            // default.
            if (bus.path.rfind("bus:/", 0) != 0 || bus.path == "bus:/") return Fail("bad bus path " + bus.path);
            if (!Guid(item, bus.path, bus.guid)) return false;
            bank.buses.push_back(bus);
        }
        json_array_foreach(json_object_get(root, "vcas"), i, item) {
            studiobank::Vca vca;
            vca.path = Text(item, "path");
            if (vca.path.rfind("vca:/", 0) != 0) return Fail("bad VCA path " + vca.path);
            if (!Guid(item, vca.path, vca.guid)) return false;
            size_t j;
            json_t* b;
            json_array_foreach(json_object_get(item, "buses"), j, b) {
                // Entries that are not strings are passed over without an error.
                if (json_is_string(b)) vca.buses.push_back(json_string_value(b));
            }
            bank.vcas.push_back(vca);
        }
        if (!Parameters(json_object_get(root, "parameters"), bank.globals)) return false;
        json_array_foreach(json_object_get(root, "events"), i, item) {
            if (!Event(item)) return false;
        }
        return true;
    }
};

// Follows symbolic links. A path that does not exist gives false, so main goes on to load it as
// JSON and reports the failure there.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSoundName(const std::string& name) {
    // Five characters is the shortest name with something before the extension: "a.wav" passes,
    // ".wav" does not.
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 4);
    // The unsigned char parameter matters: passing tolower a negative char is undefined.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".wav" || tail == ".ogg";
}

// The sound files below `folder` (relative to it, "/" between names), in
// name order; false when a folder cannot be read.
bool FindSounds(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    // Plain concatenation: folder must end in a slash, and prefix must be empty or end in one.
    DIR* d = opendir((folder + prefix).c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // Besides hidden files this drops "." and "..", which would otherwise make the recursion
        // below revisit the same folders.
        if (name[0] != '.') names.push_back(name);
    }
    // Closed before recursing, so only one directory is open at a time however deep the tree.
    closedir(d);
    // readdir promises no order; sorting keeps the order of events and sounds the same from run to
    // run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string relative = prefix + name;
        if (IsFolder(folder + relative)) {
            if (!FindSounds(folder, relative + "/", out)) return false;
        } else if (IsSoundName(name)) {
            out.push_back(relative);
        }
    }
    return true;
}

// The description of a folder of sounds (see the file comment); null with
// the reason in `error`.
json_t* DescribeFolder(std::string folder, std::string& error) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::vector<std::string> sounds;
    if (!FindSounds(folder + "/", "", sounds)) {
        error = "cannot read the folder";
        return nullptr;
    }
    if (sounds.empty()) {
        error = "no .wav or .ogg file in the folder";
        return nullptr;
    }
    const size_t slash = folder.find_last_of('/');
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // Covers inputs with no usable last name: "/" leaves an empty one, and "." and ".." say
    // nothing about the folder.
    if (name.empty() || name == "." || name == "..") name = "Sounds";
    // The caller owns the result and must release it. The "_new" calls below take over the
    // reference to each value, so the children need no release of their own.
    json_t* root = json_object();
    json_object_set_new(root, "path", json_string(("bank:/" + name).c_str()));
    json_t* events = json_array();
    for (const std::string& sound : sounds) {
        json_t* event = json_object();
        // Both accepted extensions are four characters long, dot included.
        json_object_set_new(event, "path", json_string(("event:/" + sound.substr(0, sound.size() - 4)).c_str()));
        json_object_set_new(event, "sound", json_string(sound.c_str()));
        // No bus or 3d key is written, so Event's defaults supply the master bus and leave the 3D
        // flag clear.
        json_object_set_new(event, "oneshot", json_true());
        json_array_append_new(events, event);
    }
    json_object_set_new(root, "events", events);
    return root;
}

// The bank's bytes beside the destination, then renamed over it: a failed
// write leaves any bank that was there as it was.
bool WriteBank(const std::string& path, const std::vector<uint8_t>& bytes) {
    // In the same folder as the destination, because rename cannot move a file between file
    // systems.
    const std::string part = path + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The call stands before "&& ok" here and in the next line so that it runs even after an
    // earlier failure; otherwise the file could stay open.
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(part.c_str(), path.c_str()) == 0) return true;
    // Reached when either the write or the rename failed, so no partial file is left behind.
    std::remove(part.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: studiobank description.json out.bank\n"
                     "       studiobank sounds-folder out.bank\n");
        return 2;
    }
    const std::string input = argv[1];
    Compiler compiler;
    json_t* root = nullptr;
    if (IsFolder(input)) {
        std::string error;
        root = DescribeFolder(input, error);
        if (!root) {
            std::fprintf(stderr, "studiobank: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        // Indexing the last character is valid because an empty path is never a folder.
        compiler.folder = input.back() == '/' ? input : input + "/";
    } else {
        json_error_t jsonError;
        root = json_load_file(argv[1], 0, &jsonError);
        if (!root) {
            std::fprintf(stderr, "studiobank: %s:%d: %s\n", argv[1], jsonError.line, jsonError.text);
            return 1;
        }
        // Keeps the slash: "audio/main.json" gives "audio/". With no slash the folder is empty and
        // sounds are read from the current directory.
        const size_t slash = input.find_last_of('/');
        compiler.folder = slash == std::string::npos ? "" : input.substr(0, slash + 1);
    }
    const bool ok = compiler.Compile(root);
    // Released whether or not Compile succeeded; the bank holds its own copies of the strings.
    json_decref(root);
    if (!ok) {
        std::fprintf(stderr, "studiobank: %s: %s\n", argv[1], compiler.error.c_str());
        return 1;
    }
    if (!WriteBank(argv[2], studiobank::Write(compiler.bank))) {
        std::fprintf(stderr, "studiobank: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
