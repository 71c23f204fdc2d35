// DXGI's device, adapter and factory of the layer. There is no display
// mode switching here for DXGI to take over, so the factory only accepts
// the window association (and reports it, for tests).
#include "d3d10/D3D10.h"

namespace {

// Top of the chain: it has no parent to hand out, so GetParent clears the output and refuses every
// identity.
class Factory : public IDXGIFactory {
public:
    Factory(D3D10WindowAssociationFn fn, void* user) : mFn(fn), mUser(user) {}
    HRESULT GetParent(REFIID, void** parent) override {
        if (parent) *parent = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override {
        if (mFn) mFn(mUser, window, flags);
        return S_OK;
    }

private:
    D3D10WindowAssociationFn mFn;
    void* mUser;
};

// Carries the callback and its user pointer one step further, so that the factory made here
// reports to the function given for the device.
class Adapter : public IDXGIAdapter {
public:
    Adapter(D3D10WindowAssociationFn fn, void* user) : mFn(fn), mUser(user) {}
    HRESULT GetParent(REFIID iid, void** parent) override {
        if (!parent) return E_INVALIDARG;
        *parent = nullptr;
        // The output is already null here, so a caller that ignores the result holds null and not
        // a stale pointer.
        if (!(iid == IID_IDXGIFactory)) return E_NOINTERFACE;
        *parent = static_cast<IDXGIFactory*>(new Factory(mFn, mUser));
        return S_OK;
    }

private:
    D3D10WindowAssociationFn mFn;
    void* mUser;
};

class Device : public IDXGIDevice {
public:
    Device(D3D10WindowAssociationFn fn, void* user) : mFn(fn), mUser(user) {}
    HRESULT GetParent(REFIID iid, void** parent) override {
        if (!parent) return E_INVALIDARG;
        *parent = nullptr;
        if (!(iid == IID_IDXGIAdapter)) return E_NOINTERFACE;
        // A typed pointer comes first, so that what lands in the void output is an IDXGIAdapter
        // address, the type the caller casts it back to.
        IDXGIAdapter* adapter = nullptr;
        GetAdapter(&adapter);
        *parent = adapter;
        return S_OK;
    }
    HRESULT GetAdapter(IDXGIAdapter** adapter) override {
        if (!adapter) return E_INVALIDARG;
        *adapter = new Adapter(mFn, mUser);
        return S_OK;
    }

private:
    D3D10WindowAssociationFn mFn;
    void* mUser;
};

}  // namespace

IDXGIDevice* D3D10MakeDXGIDevice(D3D10WindowAssociationFn onAssociation, void* user) {
    return new Device(onAssociation, user);
}
