/*
 * Turns a chat message into a text layout with clickable links and emoji. Links are found as index
 * ranges, chatWrap breaks the lines itself and maps the old indexes to the new text, and
 * chatTextLayout colours the mapped ranges. A link's number travels in its colour's alpha, from
 * which linkTagOf reads it back. Emoji are drawn in a separate step that needs the same layout,
 * wrapped text and font. Indexes count Unicode characters, not bytes.
 */
#include "ui/screens/ChatText.h"

#include "ui/toolkit/Emoji.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

using Chars = std::u32string;

// One element per code point, which is also how juce::String counts in length and substring, so
// indexes can pass between the two forms.
Chars charsOf (const juce::String& text)
{
    Chars chars;
    chars.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        chars.push_back ((char32_t) *p);
    return chars;
}

juce::String stringOf (const Chars& chars, size_t start, size_t end)
{
    juce::String s;
    s.preallocateBytes ((end - start) * 3);
    for (size_t i = start; i < end; ++i)
        s += (juce::juce_wchar) chars[i];
    return s;
}

bool isRegionalIndicator (char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Returns the index just past the emoji that starts at i, or i itself when none starts there,
// which callers use as the test for an emoji.
int clusterEnd (const Chars& t, int i)
{
    const int n = (int) t.size();
    if (i >= n)
        return i;
    const char32_t c = t[(size_t) i];
    const char32_t next = i + 1 < n ? t[(size_t) i + 1] : 0;
    // The look at the next character catches keycaps: a digit alone is text, but '1', 0xFE0F,
    // 0x20E3 is one cluster of three.
    const bool starts = c == 0x200D || c == 0x20E3 || c == 0xFE0E || c == 0xFE0F
                     || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF)
                     || c >= 0x10000 || next == 0xFE0F || next == 0x20E3;
    if (! starts)
        return i;
    int r = i + 1;
    // Two regional indicators make one flag and must not be parted.
    if (isRegionalIndicator (c) && isRegionalIndicator (next))
        r = i + 2;
    while (r < n)
    {
        const char32_t d = t[(size_t) r];
        if (d == 0x20E3 || d == 0xFE0E || d == 0xFE0F || (d >= 0x1F3FB && d <= 0x1F3FF) || (d >= 0xE0020 && d <= 0xE007F))
            ++r;
        else if (d == 0x200D && r + 1 < n)
            r += 2;
        else
            break;
    }
    return juce::jmin (r, n);
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithIgnoringCase (const Chars& t, size_t i, const char* prefix)
{
    for (size_t k = 0; prefix[k] != 0; ++k)
        if (i + k >= t.size() || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) t[i + k]) != (juce::juce_wchar) prefix[k])
            return false;
    return true;
}

bool isLatinLetterOrDigit (char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An emoji ends a link, but Hangul does not: letters written directly after an address belong to
// it. The index j must lie inside the text.
bool endsLink (const Chars& t, int j)
{
    const char32_t c = t[(size_t) j];
    return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c) || c == '<' || c == '>' || c == '"'
        || clusterEnd (t, j) != j;
}

bool isTrailingPunctuation (char32_t c)
{
    return juce::String (".,!?;:'\")]}").containsChar ((juce::juce_wchar) c) || c == 0x2026;
}

bool isLineBreak (char32_t c) { return c == '\n' || c == '\r'; }
bool isBlank (char32_t c) { return ! isLineBreak (c) && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c); }

} // namespace

int emojiClusterEnd (const juce::String& text, int index)
{
    return clusterEnd (charsOf (text), index);
}

std::vector<ChatLink> findChatLinks (const juce::String& text)
{
    const Chars t = charsOf (text);
    const int n = (int) t.size();
    std::vector<ChatLink> links;
    for (int i = 0; i < n;)
    {
        int prefix = 0;
        bool www = false;
        if (startsWithIgnoringCase (t, (size_t) i, "https://"))
            prefix = 8;
        else if (startsWithIgnoringCase (t, (size_t) i, "http://"))
            prefix = 7;
        else if (startsWithIgnoringCase (t, (size_t) i, "www."))
        {
            const char32_t before = i > 0 ? t[(size_t) i - 1] : 0;
            if (i == 0 || ! (isLatinLetterOrDigit (before) || before == '.' || before == '/'))
                prefix = 4, www = true;
        }
        if (prefix == 0)
        {
            ++i;
            continue;
        }

        int j = i + prefix;
        while (j < n && ! endsLink (t, j))
            ++j;

        while (j > i + prefix && isTrailingPunctuation (t[(size_t) j - 1]))
        {
            if (t[(size_t) j - 1] == ')')
            {
                int open = 0, close = 0;
                for (int k = i; k < j; ++k)
                    open += t[(size_t) k] == '(', close += t[(size_t) k] == ')';
                if (open >= close)
                    break;
            }
            --j;
        }

        bool keep = j > i + prefix;
        if (keep && www)
            keep = std::find (t.begin() + i + prefix, t.begin() + j, U'.') != t.begin() + j;
        if (keep)
            links.push_back ({ i, j });
        i = juce::jmax (j, i + 1);
    }
    return links;
}

// Fills lines greedily and returns the text with its line breaks, plus a map from each old index
// to its new one. With 10 units per character and a width of 41, 40 are usable: "aa bb" needs 50,
// so it becomes "aa\nbb" with the map 0, 1, 2, 3, 4, 5, and "abcdef" becomes "abcd\nef", where
// index 4 maps to 5.
ChatWrapResult chatWrap (const juce::String& text, const std::function<float (const juce::String&)>& measure,
                         float width, const std::vector<int>& breaks)
{
    const Chars t = charsOf (text);
    const int n = (int) t.size();
    const float usable = width - 1.0f;
    Chars out;
    out.reserve (t.size() + 16);
    // One entry more than there are characters, because a link may end at n.
    std::vector<int> map ((size_t) n + 1, 0);
    float lineWidth = 0.0f;
    int pendingStart = -1, pendingEnd = -1;
    float pendingWidth = 0.0f;

    const auto write = [&] (int from, int to) {
        for (int k = from; k < to; ++k)
        {
            map[(size_t) k] = (int) out.size();
            out.push_back (t[(size_t) k]);
        }
    };
    // Dropped blanks map to the place where the output stands, so every old index still has a
    // valid new one.
    const auto drop = [&] (int from, int to) {
        for (int k = from; k < to; ++k)
            map[(size_t) k] = (int) out.size();
    };
    // A run of blanks waits until the next word is measured: it is written if the word fits on the
    // line and dropped if the word moves to the next.
    const auto writePending = [&] { if (pendingStart >= 0) write (pendingStart, pendingEnd); pendingStart = -1; };
    const auto dropPending = [&] { if (pendingStart >= 0) drop (pendingStart, pendingEnd); pendingStart = -1; };
    const auto isBreak = [&] (int k) { return std::find (breaks.begin(), breaks.end(), k) != breaks.end(); };

    for (int i = 0; i < n;)
    {
        const char32_t c = t[(size_t) i];
        if (isLineBreak (c))
        {
            writePending();
            write (i, i + 1);
            lineWidth = 0.0f;
            ++i;
            continue;
        }
        if (isBlank (c))
        {
            writePending();
            int e = i;
            while (e < n && isBlank (t[(size_t) e]))
                ++e;
            pendingStart = i, pendingEnd = e;
            pendingWidth = measure (stringOf (t, (size_t) i, (size_t) e));
            i = e;
            continue;
        }

        // Starting at i + 1 guarantees progress even when i itself is listed in breaks. Those
        // places let a line end at a link's edge where there is no blank.
        int e = i + 1;
        while (e < n && ! isBlank (t[(size_t) e]) && ! isLineBreak (t[(size_t) e]) && ! isBreak (e))
            ++e;
        const float wordWidth = measure (stringOf (t, (size_t) i, (size_t) e));
        const float pending = pendingStart >= 0 ? pendingWidth : 0.0f;

        if (lineWidth + pending + wordWidth <= usable)
        {
            writePending();
            write (i, e);
            lineWidth += pending + wordWidth;
        }
        else if (wordWidth <= usable)
        {
            dropPending();
            // At the start of a line there is nothing to break after, and a break would leave an
            // empty line.
            if (lineWidth > 0.0f)
                out.push_back (U'\n');
            write (i, e);
            lineWidth = wordWidth;
        }
        else
        {
            // A word wider than a whole line is split, starting on the current line if its first
            // piece still fits there.
            bool first = true;
            for (int p = i; p < e;)
            {
                // A plain character gives clusterEnd equal to p, hence at least p + 1. An emoji
                // stays whole unless the word ends inside it.
                const int q = juce::jmin (e, juce::jmax (p + 1, clusterEnd (t, p)));
                const float pieceWidth = measure (stringOf (t, (size_t) p, (size_t) q));
                if (first)
                {
                    if (lineWidth > 0.0f && lineWidth + pending + pieceWidth > usable)
                    {
                        dropPending();
                        out.push_back (U'\n');
                        lineWidth = 0.0f;
                    }
                    else
                    {
                        writePending();
                        lineWidth += pending;
                    }
                    first = false;
                }
                // The second condition lets a piece wider than the line stand alone instead of
                // adding an empty line before it.
                if (lineWidth + pieceWidth > usable && lineWidth > 0.0f)
                {
                    out.push_back (U'\n');
                    lineWidth = 0.0f;
                }
                write (p, q);
                lineWidth += pieceWidth;
                p = q;
            }
        }
        i = e;
    }
    // Blanks at the end of the text are kept, even if they reach past the width.
    writePending();
    map[(size_t) n] = (int) out.size();
    return { stringOf (out, 0, out.size()), std::move (map) };
}

// Link 0 has alpha 255 and link 5 has 250, a difference hardly visible but readable by linkTagOf.
juce::Colour linkTagColour (int linkIndex)
{
    return palette::inkSecondary.withAlpha ((juce::uint8) (255 - linkIndex));
}

int linkTagOf (juce::Colour colour)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
    const auto tag = palette::inkSecondary;
    // Red, green and blue may be off by 2, but alpha is taken exactly because it is the index.
    // Alphas 192 to 255 give links 63 to 0, so maxTaggedLinks must not exceed 64.
    if (near (colour.getRed(), tag.getRed()) && near (colour.getGreen(), tag.getGreen())
        && near (colour.getBlue(), tag.getBlue()) && colour.getAlpha() > 191)
        return 255 - colour.getAlpha();
    return -1;
}

// The links must come from this same text, in ascending order, because the pieces are appended
// front to back. Lines are broken at width, while maxWidth, if at least 1, is the width the text
// is justified in.
juce::TextLayout chatTextLayout (const juce::String& text, float width, juce::Colour colour, float fontSize,
                                 int weight, const std::vector<ChatLink>& links, juce::Justification justification,
                                 float maxWidth, juce::String* wrappedText)
{
    const auto f = theme::emojiFont (weight, fontSize);
    std::vector<int> breaks;
    for (const auto& link : links)
        breaks.push_back (link.start), breaks.push_back (link.end);
    const auto wrapped = chatWrap (text, [&f] (const juce::String& s) { return theme::stringWidth (f, s); }, width, breaks);

    juce::AttributedString s;
    int written = 0;
    const auto append = [&] (int end, juce::Colour c) {
        if (end > written)
            s.append (wrapped.text.substring (written, end), f, c);
        written = juce::jmax (written, end);
    };
    // Links past the limit fall into the last append, so they get the plain colour and carry no
    // tag.
    const int tagged = juce::jmin ((int) links.size(), maxTaggedLinks);
    for (int k = 0; k < tagged; ++k)
    {
        append (wrapped.indexMap[(size_t) links[(size_t) k].start], colour);
        append (wrapped.indexMap[(size_t) links[(size_t) k].end], linkTagColour (k));
    }
    append (wrapped.text.length(), colour);

    s.setLineSpacing (fontSize * 0.5f);
    // The breaks are already in the text. Wrapping again would shift the layout's lines against
    // those of the wrapped text, which drawChatEmoji pairs by number.
    s.setWordWrap (juce::AttributedString::none);
    s.setJustification (justification);

    juce::TextLayout layout;
    layout.createLayout (s, maxWidth < 1.0f ? width : maxWidth);
    if (wrappedText != nullptr)
        *wrappedText = wrapped.text;
    return layout;
}

void drawChatEmoji (juce::Graphics& g, const juce::TextLayout& layout, const juce::String& wrappedText,
                    const juce::Font& font, juce::Rectangle<float> area)
{
    const auto lines = juce::StringArray::fromLines (wrappedText);
    for (int li = 0; li < juce::jmin (layout.getNumLines(), lines.size()); ++li)
    {
        const auto& line = layout.getLine (li);
        const Chars t = charsOf (lines[li]);
        for (int k = 0; k < (int) t.size();)
        {
            const int e = clusterEnd (t, k);
            if (e == k)
            {
                ++k;
                continue;
            }
            // The position is the line's origin, which includes justification, plus the measured
            // text before the cluster; another font than the layout's would move the emoji off
            // their places.
            const float x = area.getX() + line.lineOrigin.x + theme::stringWidth (font, stringOf (t, 0, (size_t) k));
            const auto cluster = stringOf (t, (size_t) k, (size_t) e);
            // A cluster no emoji face has is drawn as text, in the colour of its place in the text.
            for (const auto* run : line.runs)
                if (run->stringRange.contains (line.stringRange.getStart() + k))
                    g.setColour (run->colour);
            emoji::drawCluster (g, cluster, font, x, theme::stringWidth (font, cluster),
                                area.getY() + line.lineOrigin.y);
            k = e;
        }
    }
}

juce::String linkUrl (const juce::String& linkText)
{
    const bool hasScheme = linkText.startsWithIgnoreCase ("http://") || linkText.startsWithIgnoreCase ("https://");
    const juce::String url = hasScheme ? linkText : "https://" + linkText;
    static const juce::String allowed ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=%");
    juce::String out;
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (c < 128 && allowed.containsChar (c))
        {
            out += c;
            continue;
        }
        const juce::String one = juce::String::charToString (c);
        // The cast to uint8 keeps bytes from 0x80 up positive; as negative ints they would give
        // eight hex digits.
        for (auto* b = one.toRawUTF8(); *b != 0; ++b)
            out += "%" + juce::String::toHexString ((int) (juce::uint8) *b).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}

juce::String chatTimeText (int64_t millisecondsSinceEpoch)
{
    const juce::Time time (millisecondsSinceEpoch);
    const int hour = time.getHours();
    // Hours 0 and 12 both show as 12, and 13 as 1: five past midnight reads "오전 12:05" in local
    // time.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return juce::String::fromUTF8 (hour < 12 ? "오전 " : "오후 ") + juce::String (hour12) + ":"
         + juce::String (time.getMinutes()).paddedLeft ('0', 2);
}

} // namespace ravu::ui
