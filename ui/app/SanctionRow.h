#pragma once

#include "ui/app/NotificationList.h"

namespace ravu::ui
{

/** One sanction notice in the notification list: an icon disc, what happened with its reason,
    and a link below: "이의 신청" opens the appeal mail through openUrl, "프로필 사진 올리기" (a
    cancelled photo removal) posts the list's onUploadPhoto. Its texts are fixed at
    construction. Message thread only. */
class NotificationList::SanctionRow : public juce::Component
{
public:
    SanctionRow (NotificationList& list, const core::SanctionItem& notice);

    const core::SanctionItem notice;
    juce::String noticeText, appealLink, linkText;

    /** The row's height for a width: with a link max(44, T + 31), without max(44, T + 12). */
    int heightFor (int width) const;
    /** The height T of the text block for a row width. */
    int textHeight (int width) const;
    juce::Rectangle<int> linkBounds() const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::TextLayout layoutFor (int width) const;
    Icon icon() const;

    NotificationList& list;
};

} // namespace ravu::ui
