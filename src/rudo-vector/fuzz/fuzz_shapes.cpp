// Vector shape streams over any bytes, as a script reads one: readShapes
// into a tesselator, the shapes read tesselated to a region and to vertex
// and index streams, and written back out by the stream writer.
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOVectorTesselator.h"
#include "rudo-vector/RUDOVectorTesselatorWriter.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBByteStream stream(data, size, size);
    {
        JBStrongPtr<RUDOVectorTesselator> t(new RUDOVectorTesselator());
        t->ReadShapes(stream);
        JBStrongPtr<RUDORegion> region(new RUDORegion());
        t->TesselateToRegion(*region, 0);
        JBStrongPtr<RUDOVertexFormat> format(new RUDOVertexFormat());
        format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
        format->DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
        format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
        JBMemStream vertices, indices;
        t->TesselateToStreams(vertices, indices, *format, 0);
        JBMemStream out;
        JBStrongPtr<RUDOVectorTesselatorWriter> writer(new RUDOVectorTesselatorWriter());
        t->WriteShapes(out, *writer);
    }
    JBFuzzLua::Collect();
    return 0;
}
