/*
 * Runs the two-step account deletion in an expandable box under its row. Buttons move the flow by
 * calling setStage, which shows that stage's controls and has the dialog laid out again. The box
 * then calls back for its layout and painting, both of which depend on the stage. The final
 * request goes out only while the typed name matches the signed-in user, and its answer is dropped
 * once the section has gone.
 */
#include "ui/modals/account/DeletionSection.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormTexts.h"

namespace ravu::ui::account
{
using namespace theme;
using core::text::utf8;

DeletionSection::DeletionSection (SettingsModal::Page& page, core::RavuCore& c) : owner (page.owner), core (c)
{
    addButtonRow (page, row, button);
    box.danger = true;
    box.framed = true;
    for (auto* child : std::initializer_list<juce::Component*> { &cancel, &proceed, &name, &confirm })
        box.addChildComponent (child);
    box.onPaint = [this] (juce::Graphics& g) { paintBox (g); };
    box.onResized = [this] { layoutBox(); };
    // The height must match layoutBox and paintBox. At stage 1 the text starts at 38 and the
    // buttons end 66 below its height, which leaves a margin of 12. At stage 2 the buttons end at
    // 125 and the error line takes 134 to 150 of the 162.
    row.setSub (box, [this] (int w) {
        if (stage == 1)
            return bodyHeight (w) + 78;
        if (stage == 2)
            return 162; // with a line kept for the error
        return 0;
    });
    button.onPress = [this] { setStage (1); };
    // The field is emptied before setStage, which then finds no match and makes the final button
    // inert. Focus comes last because the field is hidden until stage 2.
    proceed.onPress = [this] {
        name.setText ({}, false);
        setStage (2);
        name.grabFocus();
    };
    cancel.onPress = [this] {
        name.setText ({}, false);
        setStage (0);
    };
    name.onChange = [this] { confirm.setInert (! confirmed()); };
    confirm.onPress = [this] {
        // Checked again at the press, since the signed-in user may have changed since the last
        // keystroke.
        if (! confirmed())
            return;
        if (auto* service = core.accountService())
            service->deleteAccount (core::whileAlive<core::Done> (alive, [this] (core::Result<core::Done> r) {
                // Success changes nothing here; only a failure is shown, and the stage stays as it
                // is for another try.
                if (r.ok())
                    return;
                error = errorText (r.error);
                owner.layoutPage();
                box.repaint();
            }));
    };
}

void DeletionSection::setStage (int newStage)
{
    stage = newStage;
    button.setVisible (stage == 0);
    box.setVisible (stage != 0);
    cancel.setVisible (stage != 0);
    proceed.setVisible (stage == 1);
    name.setVisible (stage == 2);
    confirm.setVisible (stage == 2);
    confirm.setInert (! confirmed());
    name.setPlaceholder (idText (core));
    owner.layoutPage();
    // JUCE calls resized only when the size changes, and both stages can have the same height: a
    // text 84 high gives 162 at stage 1 too. Without this call the new stage's controls could keep
    // old bounds.
    layoutBox();
    box.repaint();
}

bool DeletionSection::confirmed() const
{
    const auto* me = signedIn (core);
    // False with nobody signed in, so the final button is then inert.
    return me != nullptr && deletionNameMatches (name.getText(), me->username);
}

juce::String DeletionSection::body() const
{
    return utf8 ("30일 안에 다시 로그인하면 탈퇴가 취소되고 친구 ") + juce::String ((int) core.appStore().state().friends.size())
           + utf8 ("명과 설정이 그대로 돌아와요. 30일이 지나면 되돌릴 수 없어요");
}

int DeletionSection::bodyHeight (int w) const
{
    // Width, size, weight and line spacing must equal those paintBox draws with, or the buttons
    // would overlap the text or drift from it. The 24 is a margin of 12 on each side.
    return wrappedTextHeight (body(), w - 24, 12.0f, 400, 6.0f);
}

void DeletionSection::layoutBox()
{
    const int w = box.getWidth();
    if (stage == 1)
        layoutButtonRow ({ &cancel, &proceed }, { 12, bodyHeight (w) + 47, w - 24, 19 }, 9);
    else if (stage == 2)
    {
        name.setBounds (12, 65, w - 24, 32);
        layoutButtonRow ({ &cancel, &confirm }, { 12, 106, w - 24, 19 }, 9);
    }
}

void DeletionSection::paintBox (juce::Graphics& g)
{
    const int w = box.getWidth();
    drawLine (g, stage == 1 ? utf8 ("정말 탈퇴할까요?") : utf8 ("마지막 확인"), palette::ink, { 12, 12, w - 24, 17 }, 600, 13.0f);
    if (stage == 1)
    {
        drawWrappedText (g, body(), { 12, 38, w - 24, bodyHeight (w) }, palette::inkSecondary, 12.0f, 400, 6.0f);
        return;
    }
    juce::AttributedString s;
    s.append (utf8 ("확인을 위해 내 아이디 "), font (400, 12.0f), palette::inkSecondary);
    s.append (idText (core), font (600, 12.0f), palette::ink);
    s.append (utf8 ("을(를) 입력해 주세요"), font (400, 12.0f), palette::inkSecondary);
    juce::TextLayout layout;
    layout.createLayout (s, (float) (w - 24));
    layout.draw (g, juce::Rectangle<int> (12, 38, w - 24, 18).toFloat());
    if (error.isNotEmpty())
        drawLine (g, error, palette::danger, { 12, box.getHeight() - 28, w - 24, 16 });
}

bool deletionNameMatches (const juce::String& typed, const juce::String& username)
{
    // Trimming comes first: " @@mina " matches "mina", while "@ mina" keeps its inner space and
    // fails, as does "Mina".
    auto text = typed.trim();
    while (text.startsWithChar ('@'))
        text = text.substring (1);
    return username.isNotEmpty() && text == username;
}

} // namespace ravu::ui::account
