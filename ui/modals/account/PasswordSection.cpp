/*
 * Runs a password change inside a settings row: a button opens a box of three hidden inputs, and
 * the service is called once they pass the local checks. The flags `open` and `changed` and the
 * text in `error` hold the state, and sync() carries them to the row, the box and the page layout.
 * The answer ends in done(), which closes the box or keeps it open with an error.
 */
#include "ui/modals/account/PasswordSection.h"

#include "ui/modals/account/AccountPage.h"
#include "ui/toolkit/FormTexts.h"

namespace ravu::ui::account
{
using core::text::utf8;

PasswordSection::PasswordSection (SettingsModal::Page& page, core::RavuCore& c) : owner (page.owner), core (c)
{
    addButtonRow (page, row, change);
    for (auto* input : { &current, &fresh, &repeat })
    {
        input->setPassword (true);
        box.addAndMakeVisible (*input);
    }
    box.addAndMakeVisible (cancel);
    box.addAndMakeVisible (save);
    box.onResized = [this] {
        const int w = box.getWidth();
        current.setBounds (0, 0, w, 32);
        fresh.setBounds (0, 41, w, 32);
        repeat.setBounds (0, 82, w, 32);
        // A line is kept for the error, so it comes and goes without moving the buttons.
        layoutButtonRow ({ &cancel, &save }, { 0, 150, w, 19 }, 9);
    };
    box.onPaint = [this] (juce::Graphics& g) {
        if (error.isNotEmpty())
            drawLine (g, error, palette::danger, { 0, 123, box.getWidth(), 18 });
    };
    // The buttons start at 150 and are 19 high, so the box needs 169 at any width.
    row.setSub (box, [] (int) { return 169; });
    change.onPress = [this] {
        open = true;
        error = {};
        for (auto* input : { &current, &fresh, &repeat })
            input->setText ({}, false);
        sync();
        // Focus comes after sync(), which makes the box visible; a hidden component can't take the
        // keyboard focus.
        current.grabFocus();
    };
    cancel.onPress = [this] {
        open = false;
        error = {};
        sync();
    };
    save.onPress = [this] { savePassword(); };
}

void PasswordSection::sync()
{
    row.value = changed ? utf8 ("비밀번호를 바꿨어요") : utf8 ("바꾸면 다른 기기에서는 로그아웃돼요");
    change.setVisible (! open);
    box.setVisible (open);
    owner.layoutPage();
    box.resized();
    box.repaint();
}

// Stops at the first failing check and leaves its text in `error`. A pass leaves `error`
// untouched, so callers have to go by the result.
bool PasswordSection::checks()
{
    if (current.getText().isEmpty())
        error = utf8 ("현재 비밀번호를 입력해 주세요");
    else if (const auto verdict = core::rules::checkPassword (fresh.getText()); verdict != core::rules::Verdict::ok)
        error = passwordRuleText (verdict);
    else if (repeat.getText() != fresh.getText())
        error = utf8 ("새 비밀번호가 서로 달라요");
    else
        return true;
    return false;
}

juce::String PasswordSection::typedError()
{
    // checks() writes into `error`, so the shown text is put aside and restored around the call.
    const auto keep = error;
    const auto typed = checks() ? juce::String() : error;
    error = keep;
    return typed;
}

void PasswordSection::savePassword()
{
    if (! checks())
        return sync();
    if (auto* service = core.accountService())
        service->changePassword (current.getText(), fresh.getText(), core::whileAlive<core::Done> (alive, [this] (core::Result<core::Done> r) {
                                     done (std::move (r));
                                 }));
}

void PasswordSection::done (core::Result<core::Done> r)
{
    if (r.ok())
    {
        open = false;
        changed = true;
        error = {};
    }
    else
        error = r.error.code == core::ErrorCode::invalidCredentials ? utf8 ("현재 비밀번호가 맞지 않아요") : errorText (r.error);
    sync();
}

} // namespace ravu::ui::account
