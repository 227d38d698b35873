#pragma once

#include "core/base/Text.h"
#include "ui/modals/account/AccountParts.h"
#include "ui/toolkit/TextInput.h"

namespace ravu::ui::account
{

/** The account page's "비밀번호" row and its change: the current password and the new one
    twice, checked by the password rule before anything is sent. Answers after the page is gone
    do nothing. Message thread only. */
class PasswordSection
{
public:
    PasswordSection (SettingsModal::Page& page, core::RavuCore& core);
    ~PasswordSection() { alive.end(); }

    /** Shows the box when open and the row's value. */
    void sync();
    /** What the checks say of the typed passwords, leaving the shown error as it is. */
    juce::String typedError();

    bool open = false, changed = false;
    juce::String error;

    SettingsModal::Row row { core::text::utf8 ("비밀번호"), core::text::utf8 ("바꾸면 다른 기기에서는 로그아웃돼요") };
    Button change { ButtonVariant::chip, core::text::utf8 ("변경") };
    AccountBox box;
    TextInput current { core::text::utf8 ("현재 비밀번호"), false };
    TextInput fresh { core::text::utf8 ("영문·숫자·특수문자 포함 8자 이상"), false };
    TextInput repeat { core::text::utf8 ("새 비밀번호 확인"), false };
    Button cancel { ButtonVariant::chip, core::text::utf8 ("취소") };
    Button save { ButtonVariant::chipAccent, core::text::utf8 ("저장") };

private:
    bool checks();
    void savePassword();
    void done (core::Result<core::Done> result);

    SettingsModal& owner;
    core::RavuCore& core;
    core::Liveness alive;
};

} // namespace ravu::ui::account
