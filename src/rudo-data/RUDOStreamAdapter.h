// RUDOStreamAdapter: a script stream that puts a transforming stage in front
// of another script stream (its target): base64, deflate and hex readers and
// writers, or a ring over the target. One adapter at a time; opening another
// closes and replaces it.
//
// The adapter object is owned: it stays, closed, after Close, and is deleted
// when the next one is installed or with this object. The target is held (a
// Lua-retained member, and natively) while the adapter is open on it: the
// native hold keeps it alive until this object has closed the adapter, so
// an adapter left open at context close still writes its last bytes into a
// live target. A target that is this very stream, or leads back to it
// through the targets of other adapters, is refused (writing would recurse
// without end). With no adapter open (never opened, closed, or its open
// refused) reads and writes fail: bytes written there would be lost unseen.
//
// Subclasses (the hash writers) open their own adapters through Open.
#pragma once

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-stream/JBStreamAdapter.h"
#include "jb-stream/JBStreamProxy.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOStreamAdapter : public JBStreamProxy, public RUDOStream {
public:
    static constexpr int32_t DEFAULT_LEVEL = 9;
    static constexpr int32_t DEFAULT_WBITS = -15;

    RUDO_LUA_FACTORY_CLASS(RUDOStreamAdapter)
    RUDOStreamAdapter() { JB_RTTI_INIT(RUDOStream); }
    // Closes the adapter (flushing it into the target), deletes it, lets go of the target.
    ~RUDOStreamAdapter() override;

    // Closes the current adapter, installs `adapter` (taken over; null
    // allowed) and opens it on `target`, at the target's cursor. False when
    // the adapter refuses to open, the target leads back to this stream
    // (reported), or there is no target and the adapter needs one (a codec
    // has nothing to read from or write into; a sink such as a hash writer
    // passes `targetless`); the adapter then stays installed, closed.
    bool Open(JBStreamAdapter* adapter, RUDOStream* target, bool targetless = false);
    // A ring of `size` bytes (a window that wraps) over `target` from its
    // cursor; false for no size, or as Open.
    bool OpenRing(RUDOStream* target, uint64_t size);
    // Closes the current adapter and lets go of the target; the adapter object stays.
    void Close();

    JBStreamAdapter* GetAdapter() const { return mAdapter; }
    RUDOStream* GetTargetStream() const { return mTargetStream.Get(); }

    // True when writing into target would reach this stream again.
    bool LeadsBackHere(RUDOStream* target) const;

    // JBStream: forwarded to the open adapter; {1, 0} with none open.
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    JBStreamAdapter* mAdapter = nullptr;
    RUDOLuaSharedPtr<RUDOStream> mTargetStream;
    // The count only, apart from the Lua-side hold that the runtime drops at
    // its close: Close uses the target through this one.
    JBStrongPtr<RUDOStream> mHeldTarget;
};
