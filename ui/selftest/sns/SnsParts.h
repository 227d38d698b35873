#pragma once

#include "core/base/ApiError.h"
#include "core/base/Text.h"
#include "core/model/Social.h"
#include "ui/selftest/UiSelfTest.h"

/** What the social links group's sequences share: the seed's friends and handles, each
    platform's texts written out so that the group pins them, and small readers. */
namespace ravu::ui::sns
{
namespace social = core::social;

using core::text::utf8;

inline juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
inline juce::String hex (juce::Colour c) { return c.toDisplayString (false).toUpperCase(); }

// The seed's friends with links: F1 (k1 "seoyeon") has instagram A, youtube B, soundcloud S;
// F2 (k2 "minjun") threads C; F3 none.
inline constexpr const char* friend1 = "u_seed_02";
inline constexpr const char* friend2 = "u_seed_01";
inline constexpr const char* friend3 = "u_seed_03";
inline constexpr const char* k1 = "seoyeon";
inline constexpr const char* k2 = "minjun";
inline const juce::String handleA ("seoyeon.music"), handleB ("seoyeonmusic"), handleS ("seoyeon-music"), handleC ("minjun.plays"),
    handleD ("minjun.jams");
inline const juce::String idleDescription = utf8 ("프로필에 최대 3개까지 보여요|grey");

/** What each platform shows and opens, written out here so that the group pins the texts. */
struct PlatformTexts
{
    social::Platform platform;
    const char* name;   // list item, tooltip and accessible title
    const char* prefix; // shown inside the handle field
    const char* urlHead;
    const char* urlTail;
};
inline const PlatformTexts platformTexts[] = {
    { social::Platform::instagram, "인스타그램", "instagram.com/", "https://www.instagram.com/", "/" },
    { social::Platform::threads, "스레드", "threads.com/@", "https://www.threads.com/@", "" },
    { social::Platform::youtube, "유튜브", "youtube.com/@", "https://www.youtube.com/@", "" },
    { social::Platform::soundcloud, "사운드클라우드", "soundcloud.com/", "https://soundcloud.com/", "" },
};

inline const PlatformTexts& textsOf (social::Platform p)
{
    for (const auto& t : platformTexts)
        if (t.platform == p)
            return t;
    return platformTexts[0];
}

/** The settings' text for a failed save, the rule the nickname row uses too. */
inline juce::String saveErrorText (core::ErrorCode code)
{
    switch (code)
    {
        case core::ErrorCode::clientOutdated: return utf8 ("앱을 업데이트해 주세요");
        case core::ErrorCode::rateLimited: return utf8 ("잠시 뒤 다시 시도해 주세요");
        case core::ErrorCode::network:
        case core::ErrorCode::timeout: return utf8 ("서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요");
        default: return utf8 ("문제가 생겼어요. 다시 시도해 주세요");
    }
}

// Inert buttons keep the normal cursor; active ones show the pointing hand.
inline bool isInert (juce::Component& b) { return b.getMouseCursor() == juce::MouseCursor::NormalCursor || ! b.isEnabled(); }

inline bool isMePatch (const core::HttpRequest& request) { return request.method == "PATCH" && request.path == "/me"; }

inline juce::Image snapshot (juce::Component& c, juce::Rectangle<int> area, float scale)
{
    return c.createComponentSnapshot (area, true, scale);
}

inline juce::String rect4 (juce::Rectangle<int> r) { return UiSelfTest::boundsText (r); }

} // namespace ravu::ui::sns
