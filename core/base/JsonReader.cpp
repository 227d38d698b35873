// The one JSON reader for documents from outside: RFC 8259's grammar over checked UTF-8 bytes.

#include "core/base/Json.h"
#include "core/base/Text.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace ravu::core
{

namespace
{
// The check in value() counts scalars as well as containers: 64 nested arrays are read only when
// the innermost is empty, because an element there would stand at depth 64. The bound also limits
// how far value(), object() and array() recurse on the stack.
constexpr int maxDepth = 64;

/** A recursive-descent reader over checked UTF-8 bytes; every reader returns false on the
    first byte that RFC 8259 does not allow there, where offset() then stands. */
class Reader
{
public:
    // Keeps pointers into the caller's bytes, which must outlive the reader. No terminating zero
    // is assumed, so p is compared with end before a byte is read.
    Reader (const char* text, size_t size, bool exactText) : start (text), p (text), end (text + size), exact (exactText) {}

    bool document (juce::var& out)
    {
        skipSpace();
        if (! value (out, 0))
            return false;
        // Only white space may follow the value. For "1 2" the number ends after the 1, p then
        // stops at the 2, short of end, and the document is refused.
        skipSpace();
        return p == end;
    }

    size_t offset() const noexcept { return (size_t) (p - start); }

private:
    // Chooses the reader from the first byte and expects the caller to have skipped white space. A
    // byte that starts nothing known goes to number(), which refuses it unless it is a minus sign
    // or a digit.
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
            default:  return number (out);
        }
    }

    bool object (juce::var& out, int depth)
    {
        ++p;
        auto* object = new juce::DynamicObject();
        // out owns the object from here on, so the early returns below leak nothing and the raw
        // pointer stays valid. After a failure out may hold a half-filled object, which read()
        // drops.
        out = juce::var (object);
        skipSpace();
        if (p != end && *p == '}')
            return ++p, true;

        for (;;)
        {
            juce::String key;
            skipSpace();
            // An Identifier must not be made from an empty string, so an empty key is refused
            // before the next step. Since a key is required on each pass, a comma before the
            // closing brace, as in {"a":1,}, fails here too.
            if (p == end || *p != '"' || ! string (key) || key.isEmpty())
                return false;

            const juce::Identifier id (key);
            // A repeated key is refused where the document is checked; elsewhere the last one
            // counts, as the framework's reader always took it.
            if (exact && object->hasProperty (id))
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
        // The empty array is handled apart because each pass of the loop demands a value. That
        // same demand refuses "[1,]": after the comma value() meets the bracket and fails.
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

    // Reads exactly four hex digits, most significant first: 00e9 makes 0, 0, 14 and then 14 * 16
    // + 9 = 233. The result never exceeds 0xffff.
    bool hex4 (uint32_t& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (p == end)
                return false;
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p++);
            if (digit < 0)
                return false;
            unit = unit * 16 + (uint32_t) digit;
        }
        return true;
    }

    // Called with p just after the backslash; appends the one character the escape stands for.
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
        if (! hex4 (c))
            return false;

        if (c >= 0xd800 && c <= 0xdbff && end - p >= 6 && p[0] == '\\' && p[1] == 'u')
        {
            const auto* afterHigh = p;
            p += 2;
            uint32_t low = 0;
            if (! hex4 (low))
                return false;
            if (low >= 0xdc00 && low <= 0xdfff)
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            else
                p = afterHigh; // the next escape stands on its own
        }

        // A string cannot hold a zero or half a surrogate pair: exact documents are refused,
        // others keep the rest of the text with a replacement character there.
        if (c == 0 || (c >= 0xd800 && c <= 0xdfff))
        {
            if (exact)
                return false;
            c = 0xfffd;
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

            // Unsigned, so that the bytes of multi-byte characters (0x80 and up) pass the control
            // test below. They can equal neither a quote nor a backslash, and as read() has
            // checked the UTF-8 they are copied one by one.
            const auto c = (unsigned char) *p;
            if (c == '"')
                break;
            // Control characters must be written as escapes; a raw tab or line break inside a
            // string ends the read.
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                ++p;
                if (! escape (text))
                    return false;
                continue;
            }
            text.writeByte ((char) c);
            ++p;
        }
        ++p;
        out = text.toUTF8();
        return true;
    }

    // Does not look at what follows the word: in "truex" the x is left for the caller, which
    // refuses it because it expects a separator, a closing bracket or the end.
    bool literal (const char* word, juce::var value, juce::var& out)
    {
        for (auto* w = word; *w != 0; ++w, ++p)
            if (p == end || *p != *w)
                return false;
        out = std::move (value);
        return true;
    }

    // False when there is no digit at all, which is how "1." and "1e" are refused.
    bool digits()
    {
        const auto* start = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p != start;
    }

    // Checks the grammar by hand before converting, because from_chars alone also takes forms JSON
    // forbids, such as leading zeros and "inf". from_chars ignores the locale, so the decimal
    // point is a dot everywhere.
    bool number (juce::var& out)
    {
        const auto* const start = p;
        if (p != end && *p == '-')
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return false;
        // A leading zero ends the whole part: in "01" the 1 stays unread and the caller refuses
        // it.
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

        if (integer)
        {
            juce::int64 whole = 0;
            const auto [last, error] = std::from_chars (start, p, whole);
            if (error == std::errc() && last == p)
            {
                // 2147483647 becomes an int and 2147483648 a 64-bit integer. 9223372036854775808
                // fails the conversion above and goes on to the double below.
                const bool fitsInt = whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
                out = fitsInt ? juce::var ((int) whole) : juce::var (whole);
                return true;
            }
        }

        // Beyond 64 bits, or with a fraction or exponent: the nearest double, and beyond a
        // double's range (either way) no number at all rather than a different one.
        double d = 0;
        const auto [last, error] = std::from_chars (start, p, d);
        // Going back to the start makes offset() name the number's first byte in the error, as for
        // 1e999.
        if (last != p || error != std::errc())
            return p = start, false;
        out = juce::var (d);
        return true;
    }

    void skipSpace()
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    const char* const start;
    const char* p;
    const char* const end;
    const bool exact;
};

juce::Result read (const void* bytes, size_t size, bool exact, juce::var& out)
{
    out = juce::var();
    const auto* text = static_cast<const unsigned char*> (bytes);
    if (text == nullptr || size == 0)
        return juce::Result::fail ("empty JSON text");
    if (std::memchr (text, 0, size) != nullptr || ! text::isValidUtf8 (reinterpret_cast<const char*> (text), size))
        return juce::Result::fail ("JSON text is not UTF-8 without zero bytes");

    // Parsed into a local var, so a tree left half built by a syntax error never reaches out,
    // which was cleared at the top.
    juce::var parsed;
    Reader reader (reinterpret_cast<const char*> (text), size, exact);
    if (! reader.document (parsed))
        return juce::Result::fail ("JSON syntax error at byte " + juce::String ((juce::int64) reader.offset()));

    out = std::move (parsed);
    return juce::Result::ok();
}
} // namespace

juce::Result parseJson (const void* bytes, size_t size, juce::var& out)
{
    return read (bytes, size, false, out);
}

juce::Result parseJson (const juce::String& text, juce::var& out)
{
    return read (text.toRawUTF8(), text.getNumBytesAsUTF8(), false, out);
}

juce::Result parseExactJson (const void* bytes, size_t size, juce::var& out)
{
    return read (bytes, size, true, out);
}

bool integerValue (const juce::var& value, int64_t& out) noexcept
{
    // Booleans and doubles are refused, so 1.0 is no integer here, nor is a whole number beyond 64
    // bits, which the reader stored as a double.
    if (! (value.isInt() || value.isInt64()))
        return false;
    out = static_cast<juce::int64> (value);
    return true;
}

} // namespace ravu::core
