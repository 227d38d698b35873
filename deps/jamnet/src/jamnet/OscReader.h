#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jamnet
{

/** Reads one OSC 1.0 message in place, without copying or allocating, so that the UDP receive
    thread may use it. The constructor checks the whole message first: sizes, padding, NUL
    terminators and every argument. Tags i h s T F are read with next(); tags f d t c r m b N I
    are checked and can only be stepped over by a failing next(); any other tag, or a byte out of
    place, makes the message invalid. An OSC bundle is recognised and not read.
    @code
    OscReader message (data, size);
    std::string_view group;
    int32_t result = 0;
    if (message.isValid() && message.address() == "/aoo/client/group/join" && message.next (group) && message.next (result)) ...
    @endcode
    The reader points into the caller's bytes, which must outlive it. */
class OscReader
{
public:
    OscReader (const uint8_t* data, size_t size) noexcept;

    bool isValid() const noexcept { return valid; }
    bool isBundle() const noexcept { return bundle; }

    std::string_view address() const noexcept { return addressText; }

    /** The type tags without the leading comma; empty for a message without arguments. */
    std::string_view tags() const noexcept { return tagText; }

    /** Takes the next argument when its tag matches (i, h, s, T or F); else false and nothing
        is taken. */
    bool next (int32_t& value) noexcept;
    bool next (int64_t& value) noexcept;
    bool next (std::string_view& value) noexcept;
    bool next (bool& value) noexcept;

    bool atEnd() const noexcept { return tagIndex >= tagText.size(); }

private:
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool valid = false, bundle = false;
    std::string_view addressText, tagText;
    size_t tagIndex = 0, position = 0;

    bool checkArguments (size_t start) const noexcept;
    char nextTag() const noexcept { return atEnd() ? '\0' : tagText[tagIndex]; }
};

} // namespace jamnet
