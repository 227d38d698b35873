/*
 * Checks the whole input as UTF-8 first, then parses it in one forward pass with a
 * recursive-descent reader whose methods share a single cursor. A reader that succeeds leaves the
 * cursor just behind what it read; one that fails leaves it where it stopped, and the false
 * travels up through its callers, so parsing never resumes after an error. The result grows in a
 * local value and reaches the caller's variable only once the whole document is accepted.
 */
#include "update/StrictJson.h"

#include <charconv>

namespace ravu::update
{

namespace
{
// Bounds the recursion and so the stack. The outermost value has depth 0 and a value at depth 64
// is refused, so 64 nested arrays pass when the innermost is empty, but not with a number inside
// it.
constexpr int maxDepth = 64;

/** The length of the UTF-8 sequence at p (at most n bytes), or 0 when it is not valid. */
size_t sequenceLength (const unsigned char* p, size_t n) noexcept
{
    const auto b = p[0];
    if (b < 0x80)
        return 1;

    // lowest is the smallest code point that needs this length; anything below it is an overlong
    // form. The bytes C0 AF decode to 0x2F, which is under 0x80, and are refused.
    size_t length = 0;
    uint32_t lowest = 0;
    uint32_t c = 0;
    if ((b & 0xe0) == 0xc0)      { length = 2; lowest = 0x80;    c = b & 0x1fu; }
    else if ((b & 0xf0) == 0xe0) { length = 3; lowest = 0x800;   c = b & 0x0fu; }
    else if ((b & 0xf8) == 0xf0) { length = 4; lowest = 0x10000; c = b & 0x07u; }
    else
        return 0;

    // Must come before the loop, which would otherwise read past the end on a truncated sequence.
    if (length > n)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (p[i] & 0x3fu);
    }

    const bool surrogate = c >= 0xd800 && c <= 0xdfff;
    return c < lowest || c > 0x10ffff || surrogate ? 0 : length;
}

bool isStrictUtf8 (const unsigned char* p, size_t n) noexcept
{
    for (size_t i = 0; i < n;)
    {
        // sequenceLength would accept a zero byte as a one-byte character, so it is refused here.
        if (p[i] == 0)
            return false;

        const auto length = sequenceLength (p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

/** A recursive-descent reader over checked UTF-8 bytes; every reader returns false on the
    first byte that RFC 8259 does not allow there. */
class Reader
{
public:
    // The text needs no terminating zero; in return, every read of *p has to be preceded by a test
    // against end.
    Reader (const char* text, size_t size) : p (text), end (text + size) {}

    bool document (juce::var& out)
    {
        skipSpace();
        if (! value (out, 0))
            return false;
        skipSpace();
        return p == end;
    }

private:
    bool value (juce::var& out, int depth)
    {
        if (p == end || depth >= maxDepth)
            return false;

        switch (*p)
        {
            case '{': return object (out, depth + 1);
            case '[': return array (out, depth + 1);
            case '"': { juce::String s; if (! string (s)) return false; out = s; return true; }
            case 't': return literal ("true", juce::var (true), out);
            case 'f': return literal ("false", juce::var (false), out);
            case 'n': return literal ("null", juce::var(), out);
            // Any other byte lands here, including a stray bracket or comma; number() refuses
            // whatever does not start with a minus or a digit.
            default:  return number (out);
        }
    }

    bool object (juce::var& out, int depth)
    {
        ++p;
        // out owns the object from the next line on; the raw pointer stays good because out is not
        // assigned again while members are added.
        auto* object = new juce::DynamicObject();
        out = juce::var (object);
        skipSpace();
        // The empty object is accepted only here. After a comma the loop insists on a key, so
        // {"a":1,} fails.
        if (p != end && *p == '}')
            return ++p, true;

        for (;;)
        {
            juce::String key;
            skipSpace();
            // An empty key is refused too, since a juce::Identifier needs a non-empty name.
            if (p == end || *p != '"' || ! string (key) || key.isEmpty())
                return false;

            const juce::Identifier id (key);
            if (object->hasProperty (id))
                return false;

            skipSpace();
            if (p == end || *p++ != ':')
                return false;

            skipSpace();
            juce::var member;
            if (! value (member, depth))
                return false;
            object->setProperty (id, member);

            skipSpace();
            if (p == end)
                return false;
            if (*p == '}')
                return ++p, true;
            if (*p++ != ',')
                return false;
        }
    }

    bool array (juce::var& out, int depth)
    {
        ++p;
        juce::Array<juce::var> items;
        skipSpace();
        if (p != end && *p == ']')
        {
            ++p;
            out = juce::var (items);
            return true;
        }

        for (;;)
        {
            skipSpace();
            juce::var item;
            // A closing bracket right after a comma is read as a value here and fails, which rules
            // out [1,].
            if (! value (item, depth))
                return false;
            items.add (item);

            skipSpace();
            if (p == end)
                return false;
            if (*p == ']')
            {
                ++p;
                out = juce::var (std::move (items));
                return true;
            }
            if (*p++ != ',')
                return false;
        }
    }

    bool hex4 (uint32_t& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (p == end)
                return false;
            // The cast through unsigned char keeps bytes from 0x80 up from turning negative where
            // char is signed.
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p++);
            if (digit < 0)
                return false;
            unit = unit * 16 + (uint32_t) digit;
        }
        return true;
    }

    bool escape (juce::MemoryOutputStream& text)
    {
        if (p == end)
            return false;

        switch (*p++)
        {
            case '"':  text << '"'; return true;
            case '\\': text << '\\'; return true;
            case '/':  text << '/'; return true;
            case 'b':  text << '\b'; return true;
            case 'f':  text << '\f'; return true;
            case 'n':  text << '\n'; return true;
            case 'r':  text << '\r'; return true;
            case 't':  text << '\t'; return true;
            case 'u':  break;
            default:   return false;
        }

        uint32_t c = 0;
        // A low surrogate may only appear as the second half of a pair, so one standing first is
        // refused.
        if (! hex4 (c) || c == 0 || (c >= 0xdc00 && c <= 0xdfff))
            return false;

        if (c >= 0xd800 && c <= 0xdbff)
        {
            uint32_t low = 0;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                return false;
            p += 2;
            if (! hex4 (low) || low < 0xdc00 || low > 0xdfff)
                return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
        }

        text.appendUTF8Char ((juce::juce_wchar) c);
        return true;
    }

    bool string (juce::String& out)
    {
        ++p;
        juce::MemoryOutputStream text;
        for (;;)
        {
            if (p == end)
                return false;

            // Unsigned, so that the bytes of multi-byte characters are not mistaken for control
            // characters below.
            const auto c = (unsigned char) *p;
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                ++p;
                if (! escape (text))
                    return false;
                continue;
            }
            // Bytes are copied unchanged; parseJson has already checked that they form valid
            // UTF-8.
            text.writeByte ((char) c);
            ++p;
        }
        ++p;
        out = text.toUTF8();
        return true;
    }

    bool literal (const char* word, juce::var value, juce::var& out)
    {
        // What follows the word is not looked at: in "truex" the word matches, and the caller
        // fails on the x.
        for (auto* w = word; *w != 0; ++w, ++p)
            if (p == end || *p != *w)
                return false;
        out = std::move (value);
        return true;
    }

    bool digits()
    {
        const auto* start = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p != start;
    }

    bool number (juce::var& out)
    {
        const auto* start = p;
        if (p != end && *p == '-')
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return false;
        // A leading zero ends the integer part, so 01 stops after the 0 and the caller refuses the
        // 1.
        if (*p == '0')
            ++p;
        else
            digits();

        bool integer = true;
        if (p != end && *p == '.')
        {
            ++p;
            integer = false;
            if (! digits())
                return false;
        }
        if (p != end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            integer = false;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            if (! digits())
                return false;
        }

        // A whole number outside the 64-bit range falls through to the double below, as
        // 9223372036854775808 does, being one above the largest int64.
        if (integer)
        {
            juce::int64 whole = 0;
            const auto [last, error] = std::from_chars (start, p, whole);
            if (error == std::errc() && last == p)
            {
                out = juce::var (whole);
                return true;
            }
        }

        double d = 0;
        // std::from_chars ignores the locale, so the decimal separator is a point on every system.
        const auto [last, error] = std::from_chars (start, p, d);
        if (last != p || (error != std::errc() && error != std::errc::result_out_of_range))
            return false;
        out = juce::var (d);
        return true;
    }

    void skipSpace()
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    const char* p;
    const char* const end;
};
} // namespace

bool parseJson (const void* bytes, size_t size, juce::var& out)
{
    // Cleared first, so after a failure the caller holds a void value and not an older result.
    out = juce::var();
    const auto* text = static_cast<const unsigned char*> (bytes);
    if (text == nullptr || size == 0 || ! isStrictUtf8 (text, size))
        return false;

    juce::var parsed;
    if (! Reader (reinterpret_cast<const char*> (text), size).document (parsed))
        return false;

    out = std::move (parsed);
    return true;
}

bool integerValue (const juce::var& value, int64_t& out) noexcept
{
    // Booleans and doubles are refused without conversion, and out then keeps its former value.
    if (! (value.isInt() || value.isInt64()))
        return false;
    out = static_cast<juce::int64> (value);
    return true;
}

} // namespace ravu::update
