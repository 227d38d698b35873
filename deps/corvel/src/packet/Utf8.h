#pragma once
// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF).
#include <cstddef>
#include <cstdint>

namespace corvel {

bool isValidUtf8 (const std::uint8_t* text, std::size_t length);

} // namespace corvel
