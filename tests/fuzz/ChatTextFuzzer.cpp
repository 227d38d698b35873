// The chat's reading of message texts as they arrive from other members: link finding, emoji
// clusters, wrapping at a width (each code point measured from its value, so widths vary) and the
// URL made from every link. The input is the message text (UTF-8, as the transports hand it on);
// its first byte, when any, sets the wrap width.
#include "ui/screens/ChatText.h"

#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = ravu::fuzz::utf8TextAfterFirstByte (data, size);
    if (! text.has_value())
        return 0;

    const auto links = ravu::ui::findChatLinks (*text);
    std::vector<int> breaks;
    int previousEnd = 0;
    for (const auto& link : links)
    {
        if (link.start < previousEnd || link.end <= link.start || link.end > text->length())
            __builtin_trap();
        previousEnd = link.end;
        breaks.push_back (link.start);
        breaks.push_back (link.end);
        if (ravu::ui::linkUrl (text->substring (link.start, link.end)).isEmpty())
            __builtin_trap();
    }
    for (int i = 0; i < text->length(); ++i)
        if (ravu::ui::emojiClusterEnd (*text, i) < i || ravu::ui::emojiClusterEnd (*text, i) > text->length())
            __builtin_trap();

    const auto measure = [] (const juce::String& s) {
        float w = 0.0f;
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            w += (float) ((*p % 13) + 1);
        return w;
    };
    const auto wrapped = ravu::ui::chatWrap (*text, measure, (float) data[0], breaks);
    if (wrapped.indexMap.size() != (size_t) text->length() + 1 || wrapped.indexMap.back() != wrapped.text.length())
        __builtin_trap();
    for (size_t i = 1; i < wrapped.indexMap.size(); ++i)
        if (wrapped.indexMap[i] < wrapped.indexMap[i - 1])
            __builtin_trap();
    return 0;
}
