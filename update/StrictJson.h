#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace ravu::update
{

/** Parses JSON exactly as RFC 8259 writes it, for documents whose every byte is checked: the
    bytes must be non-empty, free of zero bytes and valid UTF-8 (no overlong forms, surrogates or
    code points above U+10FFFF); nothing but white space may follow the value; strings hold no
    raw control characters, no escaped zero and no lone surrogate; an object repeats no key;
    nesting stops at 64 levels. A number written without fraction or exponent becomes a 64-bit
    integer (a double when it does not fit); any other number a double, so 50.0 is no integer.
    Pure function; any thread. */
bool parseJson (const void* bytes, size_t size, juce::var& out);

/** The value of a JSON integer (a number written without fraction or exponent). */
bool integerValue (const juce::var& value, int64_t& out) noexcept;

} // namespace ravu::update
