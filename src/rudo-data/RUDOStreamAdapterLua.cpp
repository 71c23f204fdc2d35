// The script face of the stream adapter.
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

RUDOLuaClass* RUDOStreamAdapter::GetClassObject() { return RUDOLuaFactoryClass<RUDOStreamAdapter>::Get(); }
