// Blobs: the byte buffers the compiler hands back (code and messages).
#include <vector>

#include "d3d10/D3DCompiler.h"

namespace {

class Blob : public ID3DBlob {
public:
    Blob(const void* data, SIZE_T size)
        : mBytes(static_cast<const char*>(data), static_cast<const char*>(data) + size) {}
    void* GetBufferPointer() override { return mBytes.data(); }
    SIZE_T GetBufferSize() override { return mBytes.size(); }

private:
    std::vector<char> mBytes;
};

}  // namespace

ID3DBlob* D3D10MakeBlob(const void* data, SIZE_T size) { return new Blob(data, size); }
