// The script face of the stream adapter: "close" and the six open functions,
// beside the inherited stream rows.
#include "jb-stream/JBBase64.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBHexAdapter.h"
#include "jb-stream/JBRingAdapter.h"
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

int32_t NextInt(RUDOLuaCall& call, int32_t def) {
    const int idx = call.Position();
    call.Skip();
    if (!call.IsType(idx, LUA_TNUMBER)) return def;
    return static_cast<int32_t>(static_cast<int64_t>(lua_tonumber(call, idx)));
}

// The target: a stream, or none (a userdata of another class is reported).
RUDOStream* NextTarget(RUDOLuaCall& call) {
    if (!call.IsType(call.Position(), LUA_TUSERDATA)) {
        call.Skip();
        return nullptr;
    }
    return call.NextObject<RUDOStream>();
}

template <class A>
void OpenSimple(RUDOStreamAdapter& self, RUDOLuaCall& call) {
    RUDOStream* target = NextTarget(call);
    call.Return(self.Open(new A, target));
}

}  // namespace

/// local packed = RUDOMemStream.new()
/// packed:open()
/// local writer = RUDOStreamAdapter.new()
/// writer:openDeflateWriter(packed)
/// writer:write(string.rep("level data ", 100))
/// writer:close()                                 -- the compressed data in packed is whole now
RUDO_LUA_FACE(RUDOStreamAdapter) {
    face.Constants({
        /// The compression level a deflate writer takes by default (9, the smallest output).
        {"DEFAULT_LEVEL", RUDOStreamAdapter::DEFAULT_LEVEL},
        /// The window bits a deflate reader or writer takes by default (-15: raw deflate data without a header).
        {"DEFAULT_WBITS", RUDOStreamAdapter::DEFAULT_WBITS},
    });
    face.Methods({
        /// () -> nothing
        /// Finishes the adapter (a writer writes out its last bytes into the target) and lets go of the target stream.
        {"close", "U", [](RUDOStreamAdapter& self, RUDOLuaCall&) { self.Close(); }},
        /// (target: RUDOStream) -> ok: boolean
        /// Makes this stream read base64 text from the target stream and answer the decoded bytes; false without a target.
        {"openBase64Reader", "U*", &OpenSimple<JBBase64Reader>},
        /// (target: RUDOStream) -> ok: boolean
        /// Makes bytes written to this stream go to the target as base64 text; `close` writes the last group and padding. False without a target.
        {"openBase64Writer", "U*", &OpenSimple<JBBase64Writer>},
        /// (target: RUDOStream) -> ok: boolean
        /// Makes this stream read and write the target as hexadecimal text, two digits a byte. False without a target.
        {"openHex", "U*", &OpenSimple<JBHexAdapter>},
        // The deflate adapters close the current one first; without a target
        // nothing more happens and nothing is returned.
        /// (target: RUDOStream, windowBits: number = DEFAULT_WBITS) -> ok: boolean
        /// Closes the adapter and makes this stream read the target's compressed data as plain bytes (windowBits -15 raw, 15 with a zlib header, 31 gzip); nothing without a target.
        {"openDeflateReader", "U*",
         [](RUDOStreamAdapter& self, RUDOLuaCall& call) {
             self.Close();
             RUDOStream* target = NextTarget(call);
             if (!target) return;
             JBDeflateReader* reader = new JBDeflateReader;
             reader->SetWindowBits(NextInt(call, RUDOStreamAdapter::DEFAULT_WBITS));
             call.Return(self.Open(reader, target));
         }},
        /// (target: RUDOStream, level: number = DEFAULT_LEVEL, windowBits: number = DEFAULT_WBITS) -> ok: boolean
        /// Closes the adapter and makes bytes written to this stream go to the target compressed (level 0 to 9); `close` finishes the compressed data, which is not whole before. Nothing without a target.
        {"openDeflateWriter", "U*",
         [](RUDOStreamAdapter& self, RUDOLuaCall& call) {
             self.Close();
             RUDOStream* target = NextTarget(call);
             if (!target) return;
             JBDeflateWriter* writer = new JBDeflateWriter;
             writer->SetLevel(NextInt(call, RUDOStreamAdapter::DEFAULT_LEVEL));
             writer->SetWindowBits(NextInt(call, RUDOStreamAdapter::DEFAULT_WBITS));
             call.Return(self.Open(writer, target));
         }},
        // Success answers the number 0; no target, a size of 0 or a failed
        // open answer nothing.
        /// (target: RUDOStream, size: number [bytes] = the target's length) -> 0 or nothing
        /// Makes this stream a ring over the first `size` bytes of the target: reads and writes wrap round to its start. Answers 0 when opened; nothing without a target, for a size of 0 or a failed open.
        {"openRing", "U**",
         [](RUDOStreamAdapter& self, RUDOLuaCall& call) {
             RUDOStream* target = NextTarget(call);
             if (!target) return;
             JBStream& targetStream = *target;
             const int idx = call.Position();
             const uint64_t size = call.IsType(idx, LUA_TNUMBER)
                                       ? static_cast<uint32_t>(static_cast<int64_t>(lua_tonumber(call, idx)))
                                       : static_cast<uint32_t>(targetStream.GetLength());
             if (self.OpenRing(target, size)) call.Return(0);
         }},
    });
}
