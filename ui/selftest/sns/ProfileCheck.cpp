// A profile's link buttons: which, where, their label, tooltips, frame and logo.
#include "ui/selftest/sns/SnsTests.h"
#include "ui/selftest/StepColours.h"

#include "ui/toolkit/Fonts.h"

namespace ravu::ui::sns
{

// Checks an open profile against the links in x, given as platform:handle texts in button order,
// with l put before every label. The links are compared first; when none are expected, it just
// makes sure that the row takes no place and returns. Otherwise button positions and the gaps
// around the row are compared with the body's layout, and the SNS label and the first button are
// drawn into images and measured by their pixels. The profile has to be loaded, since its buttons
// come from its data.
void SnsTests::checkProfile (const juce::String& l, const juce::StringArray& x)
{
    auto* m = profile();
    if (! expect (m != nullptr, l + utf8 (": 프로필 창")))
        return;
    const auto k = buttonsOf (*m);
    juce::StringArray y;
    for (auto* b : k)
        y.add (social::platformId (platformOf (*b)) + ":" + b->handle);
    check (y == x, l + utf8 (": 링크 ") + y.joinIntoString (","));
    const auto r = m->bodyLayout();
    if (x.isEmpty())
    {
        check (r.snsY < 0 && k.empty(), l + utf8 (": SNS 줄 없음"));
        return;
    }
    auto* body = UiSelfTest::findOfType<ProfileModal::Body> (m);
    if (! expect (body != nullptr && ! k.empty(), l + utf8 (": 링크 버튼")))
        return;
    // The last button ends 18 before the body's right edge and the others line up leftwards, 6
    // apart. In a body 340 wide, three buttons would start at 244, 272 and 300.
    bool laid = k.back()->getRight() == body->getWidth() - 18;
    for (size_t i = 0; i < k.size(); ++i)
    {
        laid = laid && k[i]->getWidth() == 22 && k[i]->getHeight() == 22 && k[i]->getY() == r.snsY;
        if (i > 0)
            laid = laid && k[i]->getX() == k[i - 1]->getRight() + 6;
    }
    check (laid, l + utf8 (": 오른쪽 끝·22 틀·사이 6 (첫 ") + rect4 (k.front()->getBounds()) + ")");

    const auto labels = UiSelfTest::profileInfoLabels (*m);
    const auto r0 = m->infoRowBounds (0), r1 = m->infoRowBounds (1), rl = m->infoRowBounds (labels.size() - 1);
    // The gap between the first two info rows is the measure for the space above the link row, and
    // for the space below it when a review box or the blocking hint follows.
    const float g = r1.getY() - r0.getBottom();
    const float u = (float) r.snsY - rl.getBottom();
    check (std::abs (u - g) <= 0.75f && labels[0] == utf8 ("파트") && labels[1] == utf8 ("상태"),
           l + utf8 (": 위 간격 ") + juce::String (u, 2) + utf8 (" = 파트·상태 ") + juce::String (g, 2) + utf8 (" (줄 ")
               + labels.joinIntoString (",") + ")");
    const int h = r.snsY + 22;
    // What comes after the link row decides how the space below it is checked: the review box,
    // nothing (hintY below 0), or the blocking hint.
    if (m->reviewBox.isVisible())
    {
        const float v = (float) (m->reviewBox.getY() - h);
        check (std::abs (v - g) <= 0.75f, l + utf8 (": 아래 요약 상자 간격 ") + juce::String (v, 2));
    }
    else if (r.hintY < 0)
        check (std::abs ((float) (r.height - h) - (((float) r.lastRowY + 17.0f - rl.getBottom()) + 18.0f)) <= 0.75f,
               l + utf8 (": 끝 간격 (정보 줄이 끝일 때와 같다)"));
    else
    {
        // The hint's outline is rebuilt at its place in the layout because the gap is measured to
        // the top of the glyphs, which is not the top of their 15-high box.
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (theme::font (400, 12.0f), utf8 ("친구를 먼저 삭제해야 차단할 수 있어요"), 0.0f, 0.0f, 304.0f,
                                 juce::Justification::left);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 18.0f, (float) r.hintY, 304.0f, 15.0f, juce::Justification::centredLeft);
        juce::Path outline;
        glyphs.createPath (outline);
        const float v = outline.getBounds().getY() - (float) h;
        check (std::abs (v - g) <= 0.75f, l + utf8 (": 아래 차단 안내 간격 ") + juce::String (v, 2));
    }
    check (m->getContentHeight() == r.height + (m->footer.isVisible() ? 57 : 0), l + utf8 (": 창 높이 = 본문 + 아래 줄"));

    const auto label = snapshot (*body, { 18, r.snsY, 40, 22 }, 1.0f);
    // The body draws no background of its own: ink is what is drawn and dark.
    int n = 0, minY = 99, maxY = -1;
    // Anti-aliasing blends the edges of the letters, so the darkest nearly opaque pixel is taken
    // as the text colour.
    juce::Colour darkest (juce::Colours::white);
    for (int yy = 0; yy < label.getHeight(); ++yy)
        for (int xx = 0; xx < label.getWidth(); ++xx)
            if (const auto c = label.getPixelAt (xx, yy); c.getAlpha() >= 128 && c.getRed() < 200)
            {
                ++n;
                minY = juce::jmin (minY, yy);
                maxY = juce::jmax (maxY, yy);
                if (c.getAlpha() > 200 && c.getPerceivedBrightness() < darkest.getPerceivedBrightness())
                    darkest = c.withAlpha ((juce::uint8) 255);
            }
    // At scale 1 the strip has rows 0 to 21, with the centre at 10.5: ink from row 6 to row 15
    // gives (6 + 15) / 2 = 10.5. Without ink n stays 0 and the check fails.
    check (n > 10 && std::abs ((float) (minY + maxY) / 2.0f - 10.5f) <= 1.5f,
           l + ": " + quoted ("SNS") + utf8 (" 라벨 (점 ") + juce::String (n) + utf8 (", 세로 ") + juce::String (minY) + "~" + juce::String (maxY) + ")");
    check (coloursNear (darkest, stepcolour::grey, 16), l + ": " + quoted ("SNS") + utf8 (" 라벨 색 #767676 (") + hex (darkest) + ")");
    for (auto* b : k)
        check (b->getTooltip() == utf8 (textsOf (platformOf (*b)).name) + utf8 (" · ") + b->handle
                   && b->getTitle() == utf8 (textsOf (platformOf (*b)).name) + utf8 (" 열기"),
               l + utf8 (": 툴팁 ") + quoted (b->getTooltip()) + utf8 (" · 이름 ") + quoted (b->getTitle()));

    const auto face = snapshot (*k.front(), k.front()->getLocalBounds(), 2.0f);
    const auto frame = stepcolour::hairline;
    // At scale 2 a border 1 wide covers pixel rows 0 and 1, so both must have the frame colour,
    // while row 6 has to be the white face above the logo.
    const bool frameOk = coloursNear (face.getPixelAt (22, 0), frame, 6) && coloursNear (face.getPixelAt (22, 1), frame, 6);
    check (frameOk && coloursNear (face.getPixelAt (22, 6), juce::Colours::white, 3),
           l + utf8 (": 틀 테두리 #EBEBEB · 흰 면 (") + hex (face.getPixelAt (22, 0)) + ")");
    int minX = 99, maxX = -1;
    minY = 99, maxY = -1;
    // Of the pixels 0 to 43, just 3 to 40 are searched, which leaves the border out; what is not
    // close to white there counts as logo.
    for (int yy = 3; yy <= 40; ++yy)
        for (int xx = 3; xx <= 40; ++xx)
            if (! coloursNear (face.getPixelAt (xx, yy), juce::Colours::white, 24))
            {
                minX = juce::jmin (minX, xx), maxX = juce::jmax (maxX, xx);
                minY = juce::jmin (minY, yy), maxY = juce::jmax (maxY, yy);
            }
    // Both end pixels belong to the logo, hence + 1: ink from 9 to 34 is 26 long and centred at
    // 21.5, the middle of 0 to 43.
    const int size = juce::jmax (maxX - minX, maxY - minY) + 1;
    check (std::abs (size - 26) <= 2 && std::abs ((float) (minX + maxX) / 2.0f - 21.5f) <= 1.5f
               && std::abs ((float) (minY + maxY) / 2.0f - 21.5f) <= 1.5f,
           l + utf8 (": 로고 긴 쪽 26 (2배, 22 × 0.6) 가운데 (") + juce::String (size) + " @" + juce::String (minX) + "," + juce::String (minY) + ")");
}

} // namespace ravu::ui::sns
