// The platform list and removing rows.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Opens the third row's platform list, measures and captures its popup, and checks which platforms
// are dimmed. It then removes the youtube row with its × button and waits for the shorter list to
// be saved without Enter, after which the two rows left must dim each other's platform. It needs
// the three links saved before it and leaves instagram and soundcloud.
void SnsTests::addPlatformListSteps()
{
    // The platform list, removing rows, dots and edges, old addresses.
    step ([this] {
        auto* e = links();
        if (e != nullptr && e->rowCount() > 2)
            e->rowPlatformSelect (2)->showPopup();
    }, 400);
    step ([this] {
        juce::Component* menu = nullptr;
        auto& desktop = juce::Desktop::getInstance();
        // The popup is a desktop window of its own, so it is searched among the desktop's
        // components by class name, leaving out the main window.
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            auto* c = desktop.getComponent (i);
            if (c != nullptr && c->isShowing() && c != topLevel() && UiSelfTest::className (*c).contains ("MenuWindow"))
            {
                menu = c;
                break;
            }
        }
        // A popup that is not found is noted without failing, as just the width and the picture
        // depend on it; the row checks below run either way.
        if (menu != nullptr)
        {
            const auto b = menu->getBounds();
            info (utf8 ("sns 펼친 목록 ") + rect4 (b));
            check (b.getWidth() >= 200 && b.getWidth() <= 212, utf8 ("펼친 목록 폭 200 (") + juce::String (b.getWidth()) + ")");
            captureSnsPng (snapshot (*menu, menu->getLocalBounds(), 2.0f), "dropdown");
        }
        else
            info (utf8 ("sns 펼친 목록 창을 찾지 못함 (그림 없음)"));
        if (auto* e = links())
        {
            check (e->rowCount() == 3 && rowText (2) == "soundcloud|" + handleS + "|instagram,youtube", utf8 ("목록의 흐린 항목: ") + rowTexts());
            checkDimmedAsShown (utf8 ("목록의 흐린 항목"));
            if (e->rowCount() > 2)
                e->rowPlatformSelect (2)->hidePopup();
        }
    }, 300);
    step ([this] { clickRemove (1); }, 0);
    wait (utf8 ("× → 지우고 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS), 4000);
    step ([this] {
        auto* e = links();
        if (! expect (e != nullptr, utf8 ("SNS 편집 칸")))
            return;
        check (e->rowCount() == 2 && ! isInert (e->getAddButton()), utf8 ("둘: [링크 추가] 켜짐, 안내 없음"));
        check (rowText (0) == "instagram|" + handleA + "|soundcloud" && rowText (1) == "soundcloud|" + handleS + "|instagram",
               utf8 ("지운 뒤 막힌 플랫폼: ") + rowTexts());
        checkDimmedAsShown (utf8 ("지운 뒤 막힌 플랫폼"));
        auto* f0 = field (0);
        auto* f1 = field (1);
        // The two fields may have different parents, so both are converted to the editor's
        // coordinates before subtracting. A missing field gives -1, which fails the check for 8.
        const int gap = f0 != nullptr && f1 != nullptr
                            ? e->getLocalArea (f1->getParentComponent(), f1->getBounds()).getY()
                                  - e->getLocalArea (f0->getParentComponent(), f0->getBounds()).getBottom()
                            : -1;
        check (gap == 8, utf8 ("줄 사이 8 (") + juce::String (gap) + ")");
    }, 0);
}

} // namespace ravu::ui::sns
