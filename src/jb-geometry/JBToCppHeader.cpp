#include "jb-geometry/JBToCppHeader.h"

void JBToCppHeader(JBStream& s, const char* name, const void* bytes, uint64_t size, uint64_t columns) {
    // A column count of 0 would divide by zero; one byte a line is the
    // nearest meaningful layout.
    if (columns == 0) columns = 1;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    s.Print("#ifndef _%s_H\n", name);
    s.Print("#define _%s_H\n", name);
    s.Print("\n");
    s.Print("#define %s_SIZE 0x%08X\n", name, static_cast<uint32_t>(size));
    s.Print("\n");
    s.Print("unsigned char %s [] = {\n\t", name);
    for (uint64_t i = 0; i < size; ++i) {
        if (i > 0) s.Print(i % columns ? " " : "\n\t");
        s.Print("0x%02X,", b[i]);
    }
    // Unsigned on purpose: an empty block gives the largest value.
    if ((size - 1) % columns != 0) s.Print("\n");
    s.Print("};\n");
    s.Print("\n");
    s.Print("#endif\n");
}
