/*
 * Encodes URL data byte by byte over its UTF-8 form; the path variant handles dot-only pieces
 * itself, because the query encoder it otherwise uses keeps dots.
 */
#include "core/service/PathEncoding.h"

namespace ravu::core
{

namespace
{
    bool staysAsIs (unsigned char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == '.' || c == '~' || c == '(' || c == ')';
    }
}

juce::String encodeQueryValue (const juce::String& value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    juce::String out;

    for (auto* p = value.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a negative char would make c >> 4 a negative index; byte 0xC3 gives
        // "%C3".
        const auto c = static_cast<unsigned char> (*p);
        if (staysAsIs (c))
            out << static_cast<char> (c);
        else
            out << '%' << hex[c >> 4] << hex[c & 0x0F];
    }

    return out;
}

juce::String encodePathPiece (const juce::String& piece)
{
    if (piece == "." || piece == "..")
        return juce::String::repeatedString ("%2E", piece.length());

    return encodeQueryValue (piece);
}

} // namespace ravu::core
