// The room chat's layout of a received message, as its list lays one out: line ends made plain,
// links found, the text wrapped and laid out with its links colour-tagged at a width, then drawn
// with its colour emoji. Every tagged run must name a link the message has. The input's first
// byte sets the width and the alignment; the rest is the message text (UTF-8, as the transports
// hand it on).
#include "ui/screens/ChatText.h"
#include "ui/toolkit/Fonts.h"

#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto received = ravu::fuzz::utf8TextAfterFirstByte (data, size);
    if (! received.has_value())
        return 0;
    // Kept to the end of the process: the framework's own statics go before any of ours would.
    static const auto* const framework = new juce::ScopedJuceInitialiser_GUI();
    static const auto* const fonts = new juce::SharedResourcePointer<ravu::ui::theme::Fonts>();
    (void) framework;
    (void) fonts;

    const auto text = received->replace ("\r\n", "\n").replace ("\r", "\n");
    const auto links = ravu::ui::findChatLinks (text);
    const float width = 24.0f + (float) (data[0] & 0x7f) * 3.0f;
    const auto justification = (data[0] & 0x80) != 0 ? juce::Justification::topRight : juce::Justification::topLeft;
    juce::String wrapped;
    const auto layout = ravu::ui::chatTextLayout (text, width, juce::Colours::black, 15.0f, 400, links, justification, width, &wrapped);

    const int tagged = juce::jmin ((int) links.size(), ravu::ui::maxTaggedLinks);
    for (int li = 0; li < layout.getNumLines(); ++li)
        for (const auto* run : layout.getLine (li).runs)
            if (const int tag = ravu::ui::linkTagOf (run->colour); tag >= tagged)
                __builtin_trap();

    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    ravu::ui::drawChatEmoji (g, layout, wrapped, ravu::ui::theme::emojiFont (400, 15.0f), { 0.0f, 0.0f, width, layout.getHeight() });
    return 0;
}
