#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The text machinery of the room chat: web links in a message, wrapping that never splits an
    emoji cluster and breaks at link boundaries, a text layout whose link runs carry a colour tag
    for underlining and hit-testing, link texts turned into URLs, and the time text of notices.
    Indices are code-point indices. Stateless; message thread (the layout uses fonts). */
namespace ravu::ui
{

/** A link in a message: [start, end) character indices. */
struct ChatLink
{
    int start = 0;
    int end = 0;

    bool operator== (const ChatLink& other) const { return start == other.start && end == other.end; }
};

/** The wrapped text and, for each input character, the output index it was written at (the
    output length at the time for dropped ones); the last entry is the output length. */
struct ChatWrapResult
{
    juce::String text;
    std::vector<int> indexMap;
};

/** At most this many links of a message are tagged (drawn and clickable as links). */
constexpr int maxTaggedLinks = 64;

std::vector<ChatLink> findChatLinks (const juce::String& text);

/** index when no emoji cluster starts there, else the index just past the cluster. */
int emojiClusterEnd (const juce::String& text, int index);

ChatWrapResult chatWrap (const juce::String& text, const std::function<float (const juce::String&)>& measure,
                         float width, const std::vector<int>& breaks);

juce::TextLayout chatTextLayout (const juce::String& text, float width, juce::Colour colour, float fontSize,
                                 int weight, const std::vector<ChatLink>& links, juce::Justification justification,
                                 float maxWidth, juce::String* wrappedText = nullptr);

/** Draws the colour emoji of a layout made by chatTextLayout (its emoji-aware font leaves their
    places empty) from the wrapped text it gave, the layout drawn in area. */
void drawChatEmoji (juce::Graphics& g, const juce::TextLayout& layout, const juce::String& wrappedText,
                    const juce::Font& font, juce::Rectangle<float> area);

/** The colour link number i is drawn in; linkTagOf reads it back (-1 for ordinary text). */
juce::Colour linkTagColour (int linkIndex);
int linkTagOf (juce::Colour colour);

juce::String linkUrl (const juce::String& linkText);

/** "오전 12:05" style local time of the instant. */
juce::String chatTimeText (int64_t millisecondsSinceEpoch);

} // namespace ravu::ui
