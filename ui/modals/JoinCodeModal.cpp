/*
 * Takes an invite code and asks the home controller to join the room it opens. submit decides
 * whether the host must first ask about leaving the current room; join sends the request, either
 * at once or when the host calls back. busy and codeError hold the state between, and updateButton
 * carries them to the button, the field and the painted hint, so it has to follow a change to
 * either.
 */
#include "ui/modals/JoinCodeModal.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

using core::text::utf8;

JoinCodeModal::JoinCodeModal (core::RavuCore& c)
    : Modal (utf8 ("코드로 입장"), 308), core (c)
{
    showClose = false;
    body.addAndMakeVisible (codeInput);
    body.addAndMakeVisible (footer);
    footer.setButtons ({ &cancelButton, &joinButton });
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    joinButton.onPress = [this] { submit(); };
    codeInput.onChange = [this] {
        // The first edit after a refused code takes the error mark away.
        codeError = false;
        updateButton();
    };
    codeInput.onSubmit = [this] { submit(); };
    setContent (&body, 186);
    updateButton();
}

JoinCodeModal::~JoinCodeModal()
{
    // The reply handler and the continuation given to confirmLeave both capture this, so neither
    // may run after this point.
    alive.end();
}

void JoinCodeModal::updateButton()
{
    joinButton.setButtonText (utf8 (busy ? "확인 중…" : "입장"));
    joinButton.setInert (! codeInput.isComplete());
    codeInput.setError (codeError);
    footer.resized();
    body.repaint();
}

void JoinCodeModal::submit()
{
    if (! codeInput.isComplete() || busy)
        return;
    const auto& current = core.appStore().state().currentRoom;
    if (! confirmLeave || ! current.has_value())
    {
        join();
        return;
    }
    const auto code = codeInput.getCode();
    // Letter case is ignored when the typed code is compared with the current room's. A match
    // passes that room's id to the host, any other code an empty one.
    const bool same = current->inviteCode.has_value() && current->inviteCode->equalsIgnoreCase (code);
    // The answer can come after the dialog is gone, so the token is checked before this is used.
    confirmLeave (false, same ? current->id : juce::String(), [this, token = alive.token()] {
        if (token.alive())
            join();
    });
}

void JoinCodeModal::join()
{
    // Tested again because the code may have been edited, or another join started, while the
    // host's question was open. The code is also read afresh below.
    if (! codeInput.isComplete() || busy)
        return;
    auto* home = core.homeController();
    if (home == nullptr)
    {
        core::AppLog::write ("ui", "join by code: no home controller");
        return;
    }
    busy = true;
    updateButton();
    home->joinByCode (codeInput.getCode(), core::whileAlive<core::JoinResult> (alive, [this] (core::Result<core::JoinResult> r) {
        busy = false;
        using core::ErrorCode;
        if (r.ok())
        {
            updateButton();
            return;
        }
        // These two mean the code itself is at fault, so the error belongs to the field; other
        // failures go to the host.
        if (r.error.code == ErrorCode::invalidCode || r.error.code == ErrorCode::roomNotFound)
        {
            codeError = true;
            updateButton();
            return;
        }
        if (onJoinError)
            onJoinError (r.error);
        else
            updateButton();
    }));
}

juce::String JoinCodeModal::hintText() const
{
    return utf8 (codeError ? "이 코드로 열린 방이 없어요" : "방장에게 받은 6자리 코드를 입력하세요");
}

void JoinCodeModal::Body::resized()
{
    owner.codeInput.setBounds (18, 39, owner.codeInput.preferredWidth(), owner.codeInput.preferredHeight());
    owner.footer.setBounds (0, getHeight() - 57, getWidth(), 57);
}

void JoinCodeModal::Body::paint (juce::Graphics& g)
{
    const int w = getWidth() - 36;
    drawFieldLabel (g, utf8 ("입장 코드"), { 18, 18, w, 15 }, {});
    g.setFont (theme::font (400, 12.0f));
    g.setColour (owner.codeError ? palette::danger : palette::inkTertiary);
    g.drawFittedText (owner.hintText(), { 18, 93, w, 18 }, juce::Justification::topLeft, 3, 1.0f);
}

} // namespace ravu::ui
