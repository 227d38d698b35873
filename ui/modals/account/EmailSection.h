#pragma once

#include "core/base/Text.h"
#include "ui/modals/account/AccountParts.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/TextInput.h"

namespace ravu::ui::account
{

/** The account page's "이메일" row and its change: the new address and the current password
    (stage 1), then the six-digit code sent to the new address with its resend wait (stage 2).
    Answers after the page is gone do nothing. Message thread only. */
class EmailSection
{
public:
    EmailSection (SettingsModal::Page& page, core::RavuCore& core);
    ~EmailSection() { alive.end(); }

    /** Shows the controls of the stage and the signed-in address. */
    void sync();
    void refresh();
    /** The code box's error line: a refused resend, else a wrong code, else empty. */
    juce::String codeLine() const;
    /** What the e-mail rule says of the typed address; empty when it passes. */
    juce::String addressError() const;

    int stage = 0;
    juce::String error, pendingAddress, resendError;
    bool wrongCode = false, busy = false;
    int64_t codeSentAt = 0;

    SettingsModal::Row row { core::text::utf8 ("이메일"), {} };
    Button change { ButtonVariant::chip, core::text::utf8 ("변경") };
    AccountBox box;
    TextInput newEmail { core::text::utf8 ("새 이메일"), false };
    TextInput password { core::text::utf8 ("지금 비밀번호"), false };
    Button cancel { ButtonVariant::chip, core::text::utf8 ("취소") };
    Button sendCode { ButtonVariant::chipAccent, core::text::utf8 ("인증 코드 받기") };
    OtpInput code { 1, 2 };
    Button codeCancel { ButtonVariant::chip, core::text::utf8 ("취소") };
    Button confirm { ButtonVariant::chipAccent, core::text::utf8 ("확인") };
    Button resend { ButtonVariant::linkUnderline, core::text::utf8 ("코드 다시 받기") };

private:
    core::AccountService* account() { return core.accountService(); }
    int remainingWait() const { return 30 - (int) ((nowMs (core) - codeSentAt) / 1000); }

    void layoutBox();
    void paintBox (juce::Graphics& g);
    void sendEmailCode();
    void changeDone (core::Result<core::Done> result);
    void verifyCode();
    void verifyDone (core::Result<core::Me> result);
    void resendCode();

    SettingsModal& owner;
    core::RavuCore& core;
    core::Liveness alive;
};

} // namespace ravu::ui::account
