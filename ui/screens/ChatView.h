#pragma once

#include "core/service/ChatChannel.h"
#include "ui/screens/ChatText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>
#include <vector>

namespace ravu::ui
{

/** The room chat's message list: own bubbles, other members' messages with avatar and name,
    notices, the joined divider and the older-history note, laid out from the channel's entries.
    An item's text is wrapped and laid out once and reused while its entry and the width stay
    the same; the items ahead of the first changed entry are not touched at all, and painting
    touches only the items inside the clip. Message thread only. */
class ChatView : public juce::Component
{
public:
    struct Item
    {
        core::ChatChannel::Entry entry;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> status;
        juce::Rectangle<float> textArea;
        juce::TextLayout layout;
        juce::String shown;
        juce::String sender; // the name over another member's message
        juce::String wrapped;
        std::vector<ChatLink> links;
        int width = -1;
        juce::String key;
        int end = 0; // where the next item starts
    };

    /** memberName gives the display name for a user id (the notices' "…님이 입장했어요"). */
    ChatView (core::ChatChannel& channel, std::function<juce::String (const juce::String&)> memberName);

    /** Lays the items out for the width from the channel's entries; returns the content height. */
    int layoutItems (int width);
    /** The text of the link under the point, or empty. */
    juce::String linkAt (juce::Point<float> point) const;
    /** Where "다시 보내기" of a failed item sits, or empty. */
    juce::Rectangle<int> resendArea (const Item& item) const;
    const std::vector<Item>& getItems() const { return items; }

    /** Text layouts made since construction (the measure of how much a relayout costs). */
    int layoutsBuilt() const { return built; }
    /** Items painted since construction. */
    int itemsPainted() const { return painted; }
    /** Items placed since construction: the ones from the first changed entry on. */
    int itemsPlaced() const { return placed; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    using Entry = core::ChatChannel::Entry;

    juce::String shownText (const Entry& entry) const;
    bool unchanged (const Item& item, const Entry& entry, int width) const;
    void layoutItem (Item& item, const Entry& entry, const juce::String& shown, int width);
    void placeItem (Item& item, int y, int width);
    void layoutText (Item& item, const juce::String& text, float width, juce::Colour colour, float size,
                     juce::Justification justification, float maxWidth, bool withLinks);
    void paintItem (juce::Graphics& g, const Item& item) const;
    void drawLinkUnderlines (juce::Graphics& g, const Item& item) const;
    void paintStatus (juce::Graphics& g, const Item& item) const;

    core::ChatChannel& channel;
    std::function<juce::String (const juce::String&)> memberName;
    std::vector<Item> items;
    int built = 0, placed = 0;
    mutable int painted = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChatView)
};

} // namespace ravu::ui
