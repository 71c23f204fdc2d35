#include "rudo-files/RUDOHashWriter.h"

bool RUDOHashWriter::OpenWriter(JBHashWriter* writer, RUDOStream* target) {
    mWriter = writer;
    // A hash writer is a sink: without a target it still hashes what it is given.
    return Open(writer, target, true);
}

JBHashWriter* RUDOHashWriter::GetWriter() const {
    // The adapter slot owns the writer: once an inherited open function has
    // installed another adapter, the writer is gone with it. (A new adapter
    // is always made before the old one is deleted, so the addresses never
    // coincide.)
    return mWriter && GetAdapter() == mWriter ? mWriter : nullptr;
}
