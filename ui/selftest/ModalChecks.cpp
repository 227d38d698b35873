// Checks of dialogs' header rows and of controls that a layout squeezed, shared by groups.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Modal.h"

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
    const auto painted = m != nullptr ? m->headerPaintedFor() : juce::Rectangle<int>();
    check (m != nullptr && painted == card,
           what + utf8 (": 바뀐 상자로 머리줄을 다시 그림 (") + boundsText (painted) + " / " + boundsText (card) + ")");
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
