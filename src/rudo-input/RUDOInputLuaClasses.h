// The input classes' registration list (part of the simulation module's).
#pragma once

void RUDOInputRegisterLuaClasses();
