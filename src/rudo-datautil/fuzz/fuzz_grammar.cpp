// Compiled grammar tables over any bytes: loaded from a stream, then checked
// for consistency as the parser checks them before use.
#include "jb-stream/JBByteStream.h"
#include "rudo-datautil/JBCgtTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBByteStream stream(data, size, size);
    JBCgtTables tables;
    tables.Load(stream);
    tables.Validate();
    return 0;
}
