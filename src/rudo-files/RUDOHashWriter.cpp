#include "rudo-files/RUDOHashWriter.h"

bool RUDOHashWriter::OpenWriter(JBHashWriter* writer, RUDOStream* target) {
    mWriter = writer;
    return Open(writer, target);
}

JBHashWriter* RUDOHashWriter::GetWriter() const {
    // The adapter slot owns the writer: once an inherited open function has
    // installed another adapter, the writer is gone with it. (A new adapter
    // is always made before the old one is deleted, so the addresses never
    // coincide.)
    return mWriter && GetAdapter() == mWriter ? mWriter : nullptr;
}
