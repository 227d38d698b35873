// The empty links editor.
#include "ui/selftest/sns/SnsTests.h"

#include "ui/toolkit/Fonts.h"

namespace ravu::ui::sns
{

// Opens the settings page with the link editor while it has no rows, checks the add button's place
// and size, then adds one row and checks its defaults, focus, layout and drawing. The new row is
// left in place and empty, and adding it must send nothing to the server.
void SnsTests::addEmptyEditorSteps()
{
    // The empty editor.
    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정 열림")))
            return;
        s->showPage (1);
        const auto pageRows = s->describeRows();
        // -1 means the row was not found.
        int d = -1, e = -1;
        for (int i = 0; i < pageRows.size(); ++i)
        {
            if (pageRows[i].startsWith (utf8 ("파트|")))
                d = i;
            if (pageRows[i].startsWith (utf8 ("SNS 링크|")))
                e = i;
        }
        // The d >= 0 part matters: with the first row missing, d is -1, and a link row at index 0
        // would satisfy e == d + 1.
        check (d >= 0 && e == d + 1, utf8 ("파트 바로 아래 SNS 링크 줄: ") + pageRows.joinIntoString (" / "));
        check (description() == idleDescription, utf8 ("설명: ") + description());
        auto* ed = links();
        if (! expect (ed != nullptr, utf8 ("SNS 편집 칸")))
            return;
        auto& add = ed->getAddButton();
        check (ed->rowCount() == 0 && add.isShowing() && ! isInert (add) && add.getButtonText() == utf8 ("링크 추가"),
               utf8 ("처음: 줄 없음, [링크 추가] 켜짐"));
        const auto b = add.getBounds();
        check (b.getY() == 0 && b.getHeight() == 19, utf8 ("줄이 없으면 [링크 추가] 가 맨 위 (") + rect4 (b) + ")");
        // The text width is rounded up before the fixed 28 is added, so a label 46.2 wide gives 47
        // + 28 = 75.
        const int want = (int) std::ceil (theme::stringWidth (theme::font (400, 12.0f), utf8 ("링크 추가"))) + 28;
        check (b.getWidth() == want, utf8 ("[링크 추가] 폭 ") + juce::String (b.getWidth()));
    }, 300);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        // The baseline is taken before the click, so a request caused by adding the row would be
        // noticed.
        snapshotSent();
        clickAdd();
    }, 300);
    step ([this] {
        auto* e = links();
        if (! expect (e != nullptr && e->rowCount() == 1, utf8 ("줄 하나")))
            return;
        auto* select = e->rowPlatformSelect (0);
        auto* input = e->rowHandleInput (0);
        auto* remove = e->rowRemoveButton (0);
        check (select->getSelectedId() == "instagram" && select->getText() == utf8 ("인스타그램"),
               utf8 ("새 줄 = 인스타그램 (") + select->getText() + ")");
        const juce::String prefix (textsOf (social::Platform::instagram).prefix);
        check (input->getPrefix() == prefix && input->getText().isEmpty(), utf8 ("칸 안 앞 주소 ") + prefix);
        check (input->getEditor().hasKeyboardFocus (true), utf8 ("새 줄 입력에 포커스"));
        check (sentCount() == sent, utf8 ("빈 줄은 보내지 않음"));
        const auto g = select->getBounds(), h = input->getBounds(), i = remove->getBounds();
        const int rowWidth = select->getParentComponent()->getWidth();
        // The input starts at 168 + 9 = 177, and the remove button sits 9 after it, flush with the
        // row's right edge. Adding 12 and 16, half of each height, compares centres, so the
        // 24-high button lies 4 below the top of the 32-high select.
        check (g.getX() == 0 && g.getWidth() == 168 && g.getHeight() == 32 && h.getX() == 177 && h.getHeight() == 32 && i.getWidth() == 24
                   && i.getHeight() == 24 && i.getRight() == rowWidth && i.getX() == h.getRight() + 9 && i.getY() + 12 == g.getY() + 16,
               utf8 ("줄 배치 선택 ") + rect4 (g) + utf8 (" 입력 ") + rect4 (h) + utf8 (" × ") + rect4 (i));
        check (remove->getTitle() == utf8 ("링크 삭제") && input->getEditor().getTitle() == utf8 ("인스타그램 아이디"),
               utf8 ("접근성 이름 (× ") + quoted (remove->getTitle()) + ")");
        // The select's bounds are relative to its row, while the add button's are relative to the
        // editor, so they are converted before the gap is taken.
        const auto g0 = e->getLocalArea (select->getParentComponent(), g);
        const int d = e->getAddButton().getY() - g0.getBottom();
        check (d == 8, utf8 ("[링크 추가] 는 줄 아래 8 (") + juce::String (d) + ")");
        const auto image = snapshot (*select, select->getLocalBounds(), 2.0f);
        int logo = 0, left = 0;
        for (int y = 16; y <= 47 && y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (coloursNear (c, juce::Colours::white, 30))
                    continue;
                // Columns 18 to 49 are 9 to 24 on screen, where the logo belongs. Columns 4 to 16
                // lie between it and the box's edge and must stay blank.
                logo += x >= 18 && x <= 49 ? 1 : 0;
                left += x >= 4 && x <= 16 ? 1 : 0;
            }
        check (logo > 60 && left == 0, utf8 ("상자 안 로고 (왼쪽 9 · 16): 점 ") + juce::String (logo) + " / " + juce::String (left));
        int labelX = -1;
        // Looks for the label among the direct children. If there is none, labelX stays -1 and the
        // check fails.
        for (auto* child : select->getChildren())
            if (dynamic_cast<juce::Label*> (child) != nullptr)
                labelX = child->getX();
        check (labelX == 33, utf8 ("상자 글자 x = 33 (") + juce::String (labelX) + ")");
    }, 0);
}

} // namespace ravu::ui::sns
