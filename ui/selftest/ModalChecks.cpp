// Checks of dialogs' header rows and of controls that a layout squeezed, shared by groups.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/toolkit/DbSlider.h"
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
    if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText().isNotEmpty())
        return b->getButtonText();
    const auto full = UiSelfTest::className (c).fromLastOccurrenceOf (":", false, false);
    juce::String letters;
    for (auto ch : full)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            letters += juce::String::charToString (ch);
    return letters;
}

/** How the header row as drawn differs from its rule: the title's ink starts 18 px inside the card
    and is centred on the 48 px row, and a hairline in the line colour follows at card top + 48. */
juce::String headerDrawingProblems (Modal& modal, juce::Rectangle<int> card, juce::String& measured)
{
    const auto image = modal.createComponentSnapshot (modal.getLocalBounds(), true, 1.0f);
    const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y).withAlpha (1.0f); };
    juce::String problems;
    int left = -1, top = -1, bottom = -1;
    for (int y = card.getY() + 1; y < card.getY() + 47; ++y)
        for (int x = card.getX() + 1; x < card.getX() + card.getWidth() / 2; ++x)
        {
            const auto p = at (x, y);
            if (p.getRed() > 0x40 || p.getGreen() > 0x40 || p.getBlue() > 0x40)
                continue;
            left = left < 0 ? x : std::min (left, x);
            top = top < 0 ? y : top;
            bottom = y;
        }
    const int inset = left - card.getX(), middle2 = top + bottom - 2 * card.getY();
    measured = utf8 ("제목 왼쪽 ") + juce::String (inset) + utf8 (" 세로 ") + juce::String (top - card.getY()) + "~"
             + juce::String (bottom - card.getY());
    // The embedded font's Hangul glyphs start their ink 1 or 2 px right of the text's origin.
    if (left < 0 || inset < 19 || inset > 20)
        problems << utf8 ("제목 왼쪽 ") << inset << " ";
    if (left < 0 || middle2 < 44 || middle2 > 52)
        problems << utf8 ("제목 세로 ") << (top - card.getY()) << "~" << (bottom - card.getY()) << " ";
    const int x = card.getX() + 8;
    if (at (x, card.getY() + 48) != palette::line || at (x, card.getY() + 47) != palette::surface)
        problems << utf8 ("구분선 ") << at (x, card.getY() + 47).toDisplayString (false) << "/"
                 << at (x, card.getY() + 48).toDisplayString (false);
    return problems;
}
} // namespace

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
        check (closeShown && card.contains (b) && b.getY() == card.getY() + 12 && b.getRight() == card.getRight() - 18,
               what + utf8 (": 닫기 버튼이 상자 안 머리줄 제자리 (") + boundsText (b) + " / " + boundsText (card) + ")");
    }
    else
    {
        auto* cancel = findButtonByText (*modal, utf8 ("취소"));
        const auto b = cancel != nullptr ? modal->getLocalArea (cancel->getParentComponent(), cancel->getBounds()) : juce::Rectangle<int>();
        check (! closeShown && cancel != nullptr && card.contains (b), what + utf8 (": 닫기 버튼 없음, 취소 버튼이 상자 안"));
    }
    juce::String measured;
    const auto drawing = m != nullptr ? headerDrawingProblems (*m, card, measured) : utf8 ("창 아님");
    check (drawing.isEmpty(), what + utf8 (": 제목은 상자 왼쪽 18 · 48 줄 가운데, 그 아래 구분선 (") + measured
                                  + (drawing.isEmpty() ? juce::String() : "; " + drawing) + ")");
    const auto painted = m != nullptr ? m->headerPaintedFor() : juce::Rectangle<int>();
    check (m != nullptr && painted == card,
           what + utf8 (": 바뀐 상자로 머리줄을 다시 그림 (") + boundsText (painted) + " / " + boundsText (card) + ")");
}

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
        return;
    }
    if (auto* cancel = findButtonByText (*modal, utf8 ("취소")))
        click (*cancel);
}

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
    // The member rows are the children of the members area's row container.
    for (auto* list : screen.membersArea().getChildren())
        for (auto* row : list->getChildren())
            appendNarrowAudioControls (text, *row, utf8 ("멤버 행"));
    auto* r = root();
    if (auto* dock = r != nullptr ? r->audioDock() : nullptr)
    {
        appendNarrowAudioControls (text, dock->getSendCard(), utf8 ("내 오디오"));
        appendNarrowAudioControls (text, dock->getMonitorCard(), utf8 ("모니터"));
        for (juce::Component* box : { (juce::Component*) &dock->getInputBox(), (juce::Component*) &dock->getOutputBox() })
            if (box->isVisible() && box->getWidth() < 84)
                text << utf8 ("미터 ") << box->getWidth() << " ";
    }
    return text;
}

} // namespace ravu::ui
