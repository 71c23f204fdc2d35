// XML over any text: the whole-document parser as a script calls it
// ("parseString"), and the streaming reader stepped through the same bytes
// to its end.
#include "jb-stream/JBByteStream.h"
#include "rudo-datautil/JBXmlReader.h"
#include "rudo-datautil/RUDOXmlParser.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOXmlParser>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call("pcall(RUDOXmlParser.parseString, ...)", data, size);

    JBByteStream stream(data, size, size);
    JBXmlReader reader;
    reader.SetStream(&stream);
    for (int steps = 0; steps < 100000; ++steps) {
        const JBXmlElement* e = reader.Step();
        if (e) {
            (void)e->GetAttribute("id");
        }
        uint32_t event = reader.GetEvent();
        if (event == JBXmlReader::DONE || event == JBXmlReader::XML_ERROR) break;
    }
    reader.GetErrorString();
    return 0;
}
