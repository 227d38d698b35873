/*
 * Turns codes, times and results into the Korean lines the dialogs show, and measures and paints
 * their small texts. Each function works from its arguments alone, so they can be called in any
 * order. Results and codes without a line of their own end in an empty string or a general
 * sentence.
 */
#include "ui/modals/DialogTexts.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

void drawFieldLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<int> area, const juce::String& suffix)
{
    const auto f = theme::font (500, 12.0f);
    g.setFont (f);
    g.setColour (palette::inkSecondary);
    g.drawText (label, area, juce::Justification::centredLeft, false);
    if (suffix.isEmpty())
        return;
    // Rounded up so the suffix starts on a whole pixel clear of the label: a width of 40.3 in an
    // area of 424 starts it at 41 and leaves it 383.
    const int o = (int) std::ceil (theme::stringWidth (f, label + " "));
    auto rest = area.withTrimmedLeft (o);
    if (area.getWidth() - o < 1)
        rest = rest.withWidth (0);
    g.setColour (palette::inkTertiary);
    g.drawText (suffix, rest, juce::Justification::centredLeft, false);
}

int hintTextHeight (const juce::String& text, int width)
{
    juce::AttributedString s;
    s.append (text, theme::font (400, 12.0f), palette::inkTertiary);
    s.setLineSpacing (6.0f);
    s.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (s, (float) width);
    // Rounded up so the last line is not cut: 35.2 gives 36, while 14 is raised to 18.
    const int h = (int) std::ceil (layout.getHeight());
    return h <= 18 ? 18 : h;
}

juce::String relativeTimeText (int64_t thenMs, int64_t nowMs)
{
    if (thenMs <= 0)
        return {};
    // A then later than now, as with clocks that differ, counts as zero minutes and reads as just
    // now.
    const int64_t m = juce::jmax ((int64_t) 0, (nowMs - thenMs) / 60000);
    const int64_t h = m / 60;
    if (m < 1)
        return juce::String::fromUTF8 ("방금");
    if (m < 60)
        return juce::String (m) + juce::String::fromUTF8 ("분 전");
    if (h < 24)
        return juce::String (h) + juce::String::fromUTF8 ("시간 전");
    // Counts elapsed hours, not calendar days: 24 to 47 hours read as yesterday, and 48 gives 2
    // days.
    if (h < 48)
        return juce::String::fromUTF8 ("어제");
    return juce::String (h / 24) + juce::String::fromUTF8 ("일 전");
}

juce::String friendRequestResultText (const juce::String& result, const juce::String& username)
{
    const juce::String id = "@" + username;
    // named rows begin with a particle that attaches to the name, so "sent" for mina starts with
    // "@mina님에게". The other rows stand alone.
    struct Row { const char* result; bool named; const char* text; };
    static constexpr Row rows[] = {
        { "sent", true, "님에게 친구 요청을 보냈어요" },
        { "accepted", true, "님과 친구가 됐어요" },
        { "not_found", false, "그런 아이디를 찾지 못했어요" },
        { "already_friends", false, "이미 친구예요" },
        { "already_requested", false, "이미 친구 요청을 보냈어요" },
        { "self", false, "내 아이디예요" },
    };
    for (const auto& row : rows)
        if (result == row.result)
            return (row.named ? id : juce::String()) + juce::String::fromUTF8 (row.text);
    return {};
}

juce::String errorText (core::ErrorCode code)
{
    using core::ErrorCode;
    switch (code)
    {
        case ErrorCode::clientOutdated: return juce::String::fromUTF8 ("앱을 업데이트해 주세요");
        case ErrorCode::rateLimited: return juce::String::fromUTF8 ("잠시 뒤 다시 시도해 주세요");
        case ErrorCode::network:
        case ErrorCode::timeout: return juce::String::fromUTF8 ("서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요");
        // Takes in every other code, so a caller with better words for one must test for it first.
        default: return juce::String::fromUTF8 ("문제가 생겼어요. 다시 시도해 주세요");
    }
}

} // namespace ravu::ui
