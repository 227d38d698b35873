// Checks of dialogs' header rows and of controls that a layout squeezed, shared by groups.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
using core::text::utf8;

namespace
{
/** A child as report texts name it: a button by its text, else its class's letters. */
juce::String childName (juce::Component& c)
{
    // A button with no text falls through to its class name, so an icon-only button still gets a
    // name in the report.
    if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText().isNotEmpty())
        return b->getButtonText();
    // Cuts the qualified name to what follows its last colon, so "ravu::ui::DbSlider" gives
    // "DbSlider"; a name without a colon is kept whole. The loop below then drops whatever is not
    // an ASCII letter.
    const auto full = UiSelfTest::className (c).fromLastOccurrenceOf (":", false, false);
    juce::String letters;
    for (auto ch : full)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            letters += juce::String::charToString (ch);
    return letters;
}

/** Where the dark ink lies inside the area of the picture; empty when none. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Pale edge pixels of smoothed glyphs fail this test, so the bounds follow the solid
            // strokes and not the blur around them.
            if (p.getAlpha() > 128 && p.getRed() <= 0x40 && p.getGreen() <= 0x40 && p.getBlue() <= 0x40)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }
    return ink;
}

/** How the header row as drawn differs from its rule: the title in ink, weight 600 at 15 px,
    18 px inside the card and centred on the 48 px row (compared with the title drawn so apart),
    and a hairline in the line colour at card top + 48. */
juce::String headerDrawingProblems (Modal& modal, juce::Rectangle<int> card, juce::String& measured)
{
    // At scale 1 a picture pixel is a component pixel, so the card's coordinates index the picture
    // directly.
    const auto image = modal.createComponentSnapshot (modal.getLocalBounds(), true, 1.0f);
    // The title's half of the row: the close button and any accessory sit on the right.
    const int w = card.getWidth() / 2;
    // The reference is painted by the toolkit's own text routine on the surface colour, so font
    // rendering and the ellipsis affect both pictures alike, and a mismatch points to the title's
    // place, size, weight or text.
    juce::Image wanted (juce::Image::ARGB, w, 48, true);
    {
        juce::Graphics g (wanted);
        g.fillAll (palette::surface);
        theme::drawTextEllipsized (g, modal.getTitle(), theme::font (600, 15.0f), palette::ink,
                                   { 18.0f, 0.0f, (float) juce::jmax (card.getWidth() - 36, 0), 48.0f }, juce::Justification::centredLeft);
    }
    // Both scans take rows 1 to 46 of the header, which leaves out the card's top row and the
    // hairline. Taking away the card's position puts the result in the reference's coordinates:
    // for a card at (100, 50), ink found at x 118 becomes 18.
    const auto shown = inkBounds (image, { card.getX(), card.getY() + 1, w, 46 }) - card.getPosition();
    const auto rule = inkBounds (wanted, { 0, 1, w, 46 });
    measured = utf8 ("제목 ") + UiSelfTest::boundsText (shown);
    juce::String problems;
    // A header with no ink fails even when the reference is empty as well.
    if (shown.isEmpty() || shown != rule)
        problems << utf8 ("제목 자리 ") << UiSelfTest::boundsText (rule) << utf8 (" 이어야 함 ");
    const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y).withAlpha (1.0f); };
    // Eight pixels in is left of the title's 18 px inset, so no letter can cover the sample. Row
    // 47 must still be surface and row 48 the line, which catches a hairline one row too high or
    // too low.
    const int x = card.getX() + 8;
    if (at (x, card.getY() + 48) != palette::line || at (x, card.getY() + 47) != palette::surface)
        problems << utf8 ("구분선 ") << at (x, card.getY() + 47).toDisplayString (false) << "/"
                 << at (x, card.getY() + 48).toDisplayString (false);
    return problems;
}
} // namespace

// Measures everything against layoutCard(), the card as it is laid out now. A null dialog stops at
// the first expectation; a component that is not a Modal goes on with empty rectangles, so the
// checks fail instead of reading through a null pointer. hasClose says which control the header
// must offer: the close button, or a Cancel button with the close button hidden.
void UiSelfTest::checkModalHeader (juce::Component* modal, const juce::String& what, bool hasClose)
{
    if (! expect (modal != nullptr, what))
        return;
    auto* m = dynamic_cast<Modal*> (modal);
    const auto card = m != nullptr ? m->layoutCard() : juce::Rectangle<int>();
    const bool closeShown = m != nullptr && m->getCloseButton().isVisible();
    if (hasClose)
    {
        const auto b = m != nullptr ? m->getCloseButton().getBounds() : juce::Rectangle<int>();
        // For a card at (100, 50) that is 440 wide, the button's top must be at 62 and its right
        // edge at 522.
        check (closeShown && card.contains (b) && b.getY() == card.getY() + 12 && b.getRight() == card.getRight() - 18,
               what + utf8 (": 닫기 버튼이 상자 안 머리줄 제자리 (") + boundsText (b) + " / " + boundsText (card) + ")");
    }
    else
    {
        auto* cancel = findButtonByText (*modal, utf8 ("취소"));
        // The Cancel button may be nested deeper, so its bounds are moved from its parent's space
        // into the dialog's before they are compared with the card.
        const auto b = cancel != nullptr ? modal->getLocalArea (cancel->getParentComponent(), cancel->getBounds()) : juce::Rectangle<int>();
        check (! closeShown && cancel != nullptr && card.contains (b), what + utf8 (": 닫기 버튼 없음, 취소 버튼이 상자 안"));
    }
    const auto painted = m != nullptr ? m->headerPaintedFor() : juce::Rectangle<int>();
    check (m != nullptr && painted == card,
           what + utf8 (": 바뀐 상자로 머리줄을 다시 그림 (") + boundsText (painted) + " / " + boundsText (card) + ")");
    // Read after the repaint record: the picture paints the header again.
    juce::String measured;
    // This call also fills measured, so it has to finish before the message below is put together.
    const auto drawing = m != nullptr ? headerDrawingProblems (*m, card, measured) : utf8 ("창 아님");
    check (drawing.isEmpty(), what + utf8 (": 제목은 상자 왼쪽 18 · 48 줄 가운데, 그 아래 구분선 (") + measured
                                  + (drawing.isEmpty() ? juce::String() : "; " + drawing) + ")");
}

// The finder runs again on each poll, so the dialog may be created after the wait has begun. A
// ModalBase must also have finished its opening animation, because the steps that follow measure
// and click the card; other components count as open once they show.
void UiSelfTest::addModalOpenedWait (const juce::String& name, std::function<juce::Component*()> modal)
{
    addWait (name, [modal = std::move (modal)] {
        auto* c = modal();
        auto* m = dynamic_cast<ModalBase*> (c);
        return c != nullptr && c->isShowing() && (m == nullptr || ! m->isAnimating());
    }, 3000);
}

void UiSelfTest::clickModalClose (juce::Component* modal, bool useClose)
{
    if (modal == nullptr)
        return;
    if (useClose)
    {
        if (auto* m = dynamic_cast<Modal*> (modal))
            click (m->getCloseButton());
        // Returns even if nothing was clicked: falling through to Cancel would let a dialog
        // without a working close button pass.
        return;
    }
    if (auto* cancel = findButtonByText (*modal, utf8 ("취소")))
        click (*cancel);
}

// Returns an empty text when the layout is in order. Hidden and zero-sized children are left out,
// and the inner loop starts at i + 1 so each overlapping pair is named once. Children that only
// share an edge, such as (0, 0, 50, 20) and (50, 0, 50, 20), do not intersect.
juce::String UiSelfTest::describeChildrenOutside (juce::Component& parent)
{
    juce::Array<juce::Component*> shown;
    for (auto* c : parent.getChildren())
        if (c->isVisible() && c->getWidth() > 0 && c->getHeight() > 0)
            shown.add (c);
    juce::String text;
    for (int i = 0; i < shown.size(); ++i)
    {
        const auto bi = shown[i]->getBounds();
        if (! parent.getLocalBounds().contains (bi))
            text << childName (*shown[i]) << utf8 (" 밖으로; ");
        for (int j = i + 1; j < shown.size(); ++j)
            if (bi.intersects (shown[j]->getBounds()))
                text << childName (*shown[i]) << utf8 ("×") << childName (*shown[j]) << "; ";
    }
    return text;
}

// Looks at direct children only and appends to the caller's text, so several containers can add to
// one report. The limits are exclusive: a slider 60 px wide passes, one of 59 is reported.
void UiSelfTest::appendNarrowAudioControls (juce::String& text, juce::Component& container, const juce::String& label)
{
    for (auto* c : container.getChildren())
    {
        if (! c->isVisible())
            continue;
        if (dynamic_cast<DbSlider*> (c) != nullptr && c->getWidth() < 60)
            text << label << utf8 (" 볼륨 ") << c->getWidth() << " ";
        if (dynamic_cast<MeterBox*> (c) != nullptr && c->getWidth() < 84)
            text << label << utf8 (" 미터 ") << c->getWidth() << " ";
    }
}

juce::String UiSelfTest::describeNarrowAudioControls (JamScreen& screen) const
{
    juce::String text;
    for (auto* row : screen.memberList().getRows())
        appendNarrowAudioControls (text, *row, utf8 ("멤버 행"));
    auto* r = root();
    if (auto* dock = r != nullptr ? r->audioDock() : nullptr)
    {
        appendNarrowAudioControls (text, dock->getSendCard(), utf8 ("내 오디오"));
        appendNarrowAudioControls (text, dock->getMonitorCard(), utf8 ("모니터"));
        // These two boxes are measured themselves, while the helper above measures a container's
        // children. The casts give the list one element type.
        for (juce::Component* box : { (juce::Component*) &dock->getInputBox(), (juce::Component*) &dock->getOutputBox() })
            if (box->isVisible() && box->getWidth() < 84)
                text << utf8 ("미터 ") << box->getWidth() << " ";
    }
    return text;
}

} // namespace ravu::ui
