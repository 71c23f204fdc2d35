// RUDOTextBundle: translated strings from one message catalogue in the
// gettext MO format (either byte order), loaded from a file or a data
// buffer and looked up through the catalogue's own hash table. The bytes
// stay as loaded; only the header is read at load.
//
// Catalogues come from outside (translators, mods): every table, string
// and hash offset is checked against the loaded bytes before it is read,
// hash tables of fewer than three slots are probed one slot at a time, and
// a catalogue without a hash table is searched in its sorted original
// strings.
//
//     bundle->LoadFromFile("lang/de.mo");
//     const char* s = bundle->Lookup("Hello");   // "Hallo", or "Hello" itself
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDODataBuffer;

class RUDOTextBundle : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTextBundle)
    RUDOTextBundle() { JB_RTTI_INIT(RUDOLuaObject); }

    bool LoadFromBuffer(RUDODataBuffer* buffer);
    bool LoadFromFile(const char* path);
    // Loads a copy of the bytes (what the two loads end in).
    bool LoadFromBytes(const uint8_t* bytes, size_t size);
    // The translation, or `text` itself when there is none.
    const char* Lookup(const char* text) const;
    int64_t FindString(const char* text) const;
    void Clear();

    bool IsLoaded() const { return !mData.empty(); }
    static uint32_t Hash(const char* text);

private:
    uint32_t Word(uint64_t offset) const;
    // The string of entry n of a table; null when it lies outside the bytes.
    const char* TableString(uint32_t table, uint32_t n) const;

    std::vector<uint8_t> mData;  // the catalogue and one 0 byte after it
    bool mSwapped = false;
    uint32_t mStringCount = 0;
    uint32_t mOriginalsOffset = 0;
    uint32_t mTranslationsOffset = 0;
    uint32_t mHashSize = 0;
    uint32_t mHashOffset = 0;
};
