// The script face of the data buffer.
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

RUDOLuaClass* RUDODataBuffer::GetClassObject() { return RUDOLuaFactoryClass<RUDODataBuffer>::Get(); }
