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

RUDO_LUA_FACE(RUDOStreamAdapter) {
    face.Constants({
        {"DEFAULT_LEVEL", RUDOStreamAdapter::DEFAULT_LEVEL},
        {"DEFAULT_WBITS", RUDOStreamAdapter::DEFAULT_WBITS},
    });
    face.Methods({
        {"close", "U", [](RUDOStreamAdapter& self, RUDOLuaCall&) { self.Close(); }},
        {"openBase64Reader", "U*", &OpenSimple<JBBase64Reader>},
        {"openBase64Writer", "U*", &OpenSimple<JBBase64Writer>},
        {"openHex", "U*", &OpenSimple<JBHexAdapter>},
        // The deflate adapters close the current one first; without a target
        // nothing more happens and nothing is returned.
        {"openDeflateReader", "U*",
         [](RUDOStreamAdapter& self, RUDOLuaCall& call) {
             self.Close();
             RUDOStream* target = NextTarget(call);
             if (!target) return;
             JBDeflateReader* reader = new JBDeflateReader;
             reader->SetWindowBits(NextInt(call, RUDOStreamAdapter::DEFAULT_WBITS));
             call.Return(self.Open(reader, target));
         }},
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
        {"openRing", "U**",
         [](RUDOStreamAdapter& self, RUDOLuaCall& call) {
             RUDOStream* target = NextTarget(call);
             if (!target) return;
             JBStream& targetStream = *target;
             const int idx = call.Position();
             const uint64_t size = call.IsType(idx, LUA_TNUMBER)
                                       ? static_cast<uint32_t>(static_cast<int64_t>(lua_tonumber(call, idx)))
                                       : static_cast<uint32_t>(targetStream.GetLength());
             if (size == 0) return;
             if (!self.Open(new JBRingAdapter, target)) return;
             self.GetAdapter()->SetLength(size);
             call.Return(0);
         }},
    });
}
