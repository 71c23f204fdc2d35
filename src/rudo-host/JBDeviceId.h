// Device identity and random identifiers.
//
//   GetMACAddress () -> "0242AC110002"   twelve upper-case hex digits, stable per machine
//   GenerateGUID ()  -> "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"  lower-case, random version 4
//
// The machine id is the hardware address of the first non-loopback network
// interface (interfaces taken in name order, so the choice does not depend
// on the order the kernel lists them). A machine without one gets a stable
// stand-in derived from its machine id file or host name, marked as a
// locally administered address so it cannot collide with a real adapter.
//
// GenerateGUID reads the kernel's random source (getrandom) and throws
// std::runtime_error("system failed to generate random data.") when that
// source fails; it is the only function of the core that raises.
// Both functions keep no state and may run on any thread.
#pragma once

#include <cstdint>
#include <string>

std::string GetMACAddress();
std::string GenerateGUID();

namespace jb_device_detail {
// Formats six address bytes as twelve upper-case hex digits.
std::string FormatNodeBytes(const uint8_t bytes[6]);
// Formats sixteen bytes as a version-4 UUID after setting its version and
// variant bits (the input is changed in place).
std::string FormatGUID(uint8_t bytes[16]);
}  // namespace jb_device_detail
