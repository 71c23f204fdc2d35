// Tells an engine graphics enumeration value from a plain number, so that a
// function taking either can treat each as meant.
#pragma once

#include <cstdint>

constexpr uint32_t JB_GL_ENUM_FIRST = 0x70000000u;
constexpr uint32_t JB_GL_ENUM_LAST = 0x700000E3u;

inline bool IsJGLEnum(uint32_t value) { return value >= JB_GL_ENUM_FIRST && value <= JB_GL_ENUM_LAST; }
