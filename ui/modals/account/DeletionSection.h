#pragma once

#include "core/base/Text.h"
#include "ui/modals/account/AccountParts.h"
#include "ui/toolkit/TextInput.h"

namespace ravu::ui::account
{

/** The account page's "회원 탈퇴": asked twice, first what is lost and when it can be undone
    (stage 1), then the user's id typed as confirmation (stage 2). Answers after the page is
    gone do nothing. Message thread only. */
class DeletionSection
{
public:
    DeletionSection (SettingsModal::Page& page, core::RavuCore& core);
    ~DeletionSection() { alive.end(); }

    void setStage (int stage);

    int stage = 0;
    juce::String error;

    SettingsModal::Row row { core::text::utf8 ("회원 탈퇴"), core::text::utf8 ("신청하고 30일이 지나면 계정과 친구, 차단 목록, 설정이 모두 지워져요. "
                                                                              "30일 안에 다시 로그인하면 탈퇴가 취소돼요") };
    Button button { ButtonVariant::chipDanger, core::text::utf8 ("탈퇴") };
    AccountBox box;
    Button cancel { ButtonVariant::chip, core::text::utf8 ("취소") };
    Button proceed { ButtonVariant::chipDanger, core::text::utf8 ("계속") };
    TextInput name { {}, false };
    Button confirm { ButtonVariant::chipDanger, core::text::utf8 ("탈퇴하기") };

private:
    bool confirmed() const;
    juce::String body() const;
    int bodyHeight (int w) const;
    void layoutBox();
    void paintBox (juce::Graphics& g);

    SettingsModal& owner;
    core::RavuCore& core;
    core::Liveness alive;
};

/** Whether the typed confirmation names the user: trimmed, leading at signs dropped, the same
    letters in the same case; never for an empty user name. */
bool deletionNameMatches (const juce::String& typed, const juce::String& username);

} // namespace ravu::ui::account
