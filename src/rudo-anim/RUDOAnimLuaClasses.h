// The animation module's class list.
#pragma once

void RUDOAnimRegisterLuaClasses();
