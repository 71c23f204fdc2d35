// Script face of text bundles: loading a catalogue and looking strings up.
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOTextBundle.h"

/// local strings = RUDOTextBundle.new()
/// strings:load("fr.mo")                         -- a gettext catalogue; false when it cannot be read
/// local title = strings:lookup("New game")      -- the translation, or the text itself
RUDO_LUA_FACE(RUDOTextBundle) {
    face.Methods({
        /// (source: string or RUDODataBuffer) -> ok: boolean
        /// Loads a message catalogue (a gettext .mo file) from a file or a data buffer, replacing the one loaded; false when it cannot be read.
        {"load", "U*",
         [](RUDOTextBundle& self, RUDOLuaCall& call) {
             if (RUDODataBuffer* buffer = call.GetLuaObject<RUDODataBuffer>(call.Position(), false))
                 call.Return(self.LoadFromBuffer(buffer));
             else if (call.NextType() == LUA_TSTRING) call.Return(self.LoadFromFile(call.Next<const char*>("")));
             else call.Return(false);
         }},
        /// (text: string) -> translated: string, found: boolean
        /// The translation of the text, or the text itself (with false) when the catalogue has none; nil for a value that is not a string.
        {"lookup", "US",
         [](RUDOTextBundle& self, RUDOLuaCall& call) {
             if (call.NextType() != LUA_TSTRING) {
                 call.ReturnNil();
                 return;
             }
             const char* text = call.Next<const char*>("");
             const char* found = self.Lookup(text);
             call.Return(found, found != text);
         }},
    });
}
