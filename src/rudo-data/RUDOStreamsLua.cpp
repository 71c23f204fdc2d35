// The script faces of the file, memory, byte and data-buffer streams.
#include "rudo-data/RUDOStreams.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

RUDOLuaClass* RUDOFileStream::GetClassObject() { return RUDOLuaFactoryClass<RUDOFileStream>::Get(); }
RUDOLuaClass* RUDOMemStream::GetClassObject() { return RUDOLuaFactoryClass<RUDOMemStream>::Get(); }
RUDOLuaClass* RUDOByteStream::GetClassObject() { return RUDOLuaFactoryClass<RUDOByteStream>::Get(); }
RUDOLuaClass* RUDODataBufferStream::GetClassObject() { return RUDOLuaFactoryClass<RUDODataBufferStream>::Get(); }
