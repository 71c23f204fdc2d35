// Numbers read back from the lines the compiler writes after a shader's
// GLSL text (semantic indices, registers, bindings, attribute locations).
// A game's shader can name a semantic index or register of any number of
// digits, so each is read without throwing, and refused when it is not all
// digits or does not fit.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

inline bool D3DReadCodeNumber(const std::string& digits, uint32_t& value, uint32_t max = UINT32_MAX) {
    if (digits.empty()) return false;
    uint64_t v = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > max) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}
