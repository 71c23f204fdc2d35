// The script face of the task queue: a factory class with no methods of its
// own; scripts create queues and hand them to the functions that start tasks.
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOTaskQueue.h"

RUDOLuaClass* RUDOTaskQueue::GetClassObject() { return RUDOLuaFactoryClass<RUDOTaskQueue>::Get(); }
