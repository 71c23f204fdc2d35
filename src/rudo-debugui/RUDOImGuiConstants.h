// The debug interface's flag constants, published in its class table by
// RUDOImGui::FillClassTable (the keys, colours, style variables, window,
// tree node and table flags and the small selectors sit beside it there).
#pragma once

#include <cstdint>

struct RUDOImGuiConstant {
    const char* name;
    int32_t value;
};

extern const RUDOImGuiConstant kRUDOImGuiFlagConstants[];
extern const uint32_t kRUDOImGuiFlagConstantCount;
