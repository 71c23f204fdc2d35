// JBStreamAdapter: a proxy that is opened on a target and closed again, keeps
// its own cursor and length, and transforms the bytes passing through it
// (base64, hex, deflate, ring, hash writers).
//
// Use: construct; Open (target, may be null); read or write through the
// JBStream operations; Close (also run by the destructor of each concrete
// adapter). After Close the adapter has no target and can be opened again.
//
// Derived classes override the hooks OnOpen (0 lets the adapter open) and
// OnClose, and the transfers they change. A concrete adapter whose OnClose
// must run at destruction calls Close() in its own destructor, because the
// hook cannot be dispatched from this base's destructor.
#pragma once

#include "jb-stream/JBStreamProxy.h"

class JBStreamAdapter : public JBStreamProxy {
public:
    JBStreamAdapter() = default;
    ~JBStreamAdapter() override;

    // Own virtual operations, in slot order.
    virtual void OnClose();     // base: nothing
    virtual uint32_t OnOpen();  // base: 0

    // 0 when the adapter is open afterwards, 1 when the open hook refused.
    uint32_t Open(JBStream* target);
    void Close();

    bool IsOpen() const { return mIsOpen; }
    // The target's cursor when the adapter was opened.
    uint64_t GetBase() const { return mBase; }

    // JBStream: cursor and length are the adapter's own; at its end when the
    // length is not 0 and the cursor is at or beyond it.
    uint64_t GetCursor() override;
    uint64_t GetLength() override;
    bool IsAtEnd() override;

protected:
    uint64_t mBase = 0;
    uint64_t mCursor = 0;
    uint64_t mLength = 0;
    bool mIsOpen = false;
};
