#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui::onboarding
{

/** Lays a step's parts down the onboarding card, each a gap under the one before, and gives the
    height they take. The gaps are the card's rhythm, named here once. Message thread only. */
class CardColumn
{
public:
    static constexpr int groupGap = 18; // between a title, a group of fields and the buttons
    static constexpr int fieldGap = 12; // between fields, and above a link under a button
    static constexpr int pairGap = 9;   // between two check rows, or a button and its status
    static constexpr int noteGap = 6;   // under a label or a field, above its note

    explicit CardColumn (int width) : w (width) {}

    /** Places the part across the width, h high. */
    void add (juce::Component& part, int h, int gap);
    /** Places the part, width wide and h high, centred in the width. */
    void addCentred (juce::Component& part, int width, int h, int gap);
    /** A link of its own width, 17 high, centred. */
    void addLink (juce::Component& link, int preferredWidth, int gap) { addCentred (link, preferredWidth, 17, gap); }
    /** A note line, 15 high, kept whether the note shows or not, so that a note coming or going
        moves nothing under it and the card keeps its height (and its place in the window). */
    void addNote (juce::Component& note, int gap);
    /** Takes h at the gap for parts the step places itself; the top of that space. */
    int reserve (int h, int gap);

    int width() const { return w; }
    int bottom() const { return y; }

private:
    const int w;
    int y = 0;
};

} // namespace ravu::ui::onboarding
