/*
 * Lets the user report a member and adapts the form to what can still be reported. The mode
 * decides the reasons offered, the notice and whether a room id is sent; applyMode sets these and
 * ends in refresh, which updates the submit button and the dialog's height. submit sends one
 * request at a time, and answered either reports the outcome through a callback, keeps the form
 * open for another try, or switches to a narrower or closed mode. The heights in refresh repeat
 * the offsets used by Body::resized and Body::paint, so these three must change together.
 */
#include "ui/modals/ReportModal.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SanctionTexts.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{
namespace
{
using core::text::utf8;

juce::String titleFor (const core::UserPublic& user)
{
    return core::displayName (user) + utf8 (" 님 신고하기");
}

/** A hint wrapped by word with 6 px between lines, as hintTextHeight measures it. */
void drawHint (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::AttributedString s;
    s.append (text, theme::font (400, 12.0f), colour);
    s.setLineSpacing (6.0f);
    s.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (s, area.getWidth());
    layout.draw (g, area);
}

juce::String closingSentence() { return utf8 (" 신고한 사실은 상대에게 알리지 않아요."); }
juce::String photoSentence() { return utf8 ("신고하면 상대의 지금 프로필 사진이 함께 전달돼요."); }
} // namespace

ReportModal::ReportModal (core::RavuCore& c, const core::UserProfile& t)
    : Modal (titleFor (t.user), 460), core (c), target (t)
{
    const auto& store = core.appStore().state();
    // True when the room to be reported is the one the user is in now; it picks the wording for
    // the room in the notices.
    sharedRoomIsCurrent = target.report && target.report->roomId && store.currentRoom
                          && store.currentRoom->id == *target.report->roomId;

    descriptionInput.setMaxLength (maxDescription);
    reasonChoice.wrap = true;
    reasonChoice.onChange = [this]
    {
        // In closed mode the error explains why nothing can be sent, so a change of reason must
        // not remove it.
        if (mode != closed)
            errorText = {};
        refresh();
    };
    descriptionInput.onChange = [this] { body.repaint(); };
    cancelButton.onPress = [this] { if (onClose) onClose(); };
    submitButton.onPress = [this] { submit(); };
    footer.setButtons ({ &cancelButton, &submitButton });

    body.addAndMakeVisible (reasonChoice);
    body.addAndMakeVisible (descriptionInput);
    body.addAndMakeVisible (footer);
    setContent (&body, 57);
    // Comes last because it ends in refresh, which sizes and lays out the content set up above.
    applyMode (initialMode (target));
}

ReportModal::~ReportModal()
{
    liveness.end();
}

// Picks photoOnly when the room cannot be reported but a photo exists and has not been reported
// yet. For example, a room already reported plus a new photo gives photoOnly; with no report data
// the result is allReasons.
ReportModal::Mode ReportModal::initialMode (const core::UserProfile& target)
{
    const auto& report = target.report;
    if (! report)
        return allReasons;
    const bool roomReportable = report->roomId.has_value() && ! report->reportedInRoom;
    if (! roomReportable && target.user.photoVersion && ! report->photoReported)
        return photoOnly;
    return allReasons;
}

juce::String ReportModal::reasonLabel (const juce::String& id)
{
    for (const auto& r : sanctionReasons)
        if (id == r.id)
            return utf8 (r.label);
    return {};
}

// Modes other than allReasons offer the photo alone. The full list keeps the order of
// sanctionReasons and drops the photo entry when there is no photo or it was already reported.
juce::StringArray ReportModal::reasonsFor (Mode mode, const core::UserProfile& target)
{
    if (mode != allReasons)
        return { "photo" };
    const bool photo = target.user.photoVersion && (! target.report || ! target.report->photoReported);
    juce::StringArray ids;
    for (const auto& r : sanctionReasons)
        if (juce::String (r.id) != "photo" || photo)
            ids.add (r.id);
    return ids;
}

void ReportModal::applyMode (Mode newMode)
{
    mode = newMode;
    const auto roomLabel = sharedRoomIsCurrent ? utf8 ("이 방") : utf8 ("함께 있던 방");
    // Closed matches none of these branches, so the notice, room id and reasons stay as they were.
    if (mode == allReasons)
    {
        roomId = target.report && target.report->roomId ? *target.report->roomId : juce::String();
        notice = utf8 ("신고하면 ") + roomLabel + utf8 ("의 최근 채팅")
               + (targetHasPhoto() ? utf8 ("과 상대의 프로필 사진이") : utf8 ("이")) + utf8 (" 함께 전달돼요.") + closingSentence();
    }
    else if (mode == photoOnly)
    {
        roomId = {};
        notice = (target.report && target.report->roomId
                      ? roomLabel + utf8 ("에서 이미 신고한 멤버는 프로필 사진만 신고할 수 있어요. ")
                      : utf8 ("최근 24시간 안에 같은 방에 있지 않았던 멤버는 프로필 사진만 신고할 수 있어요. "))
               + photoSentence() + closingSentence();
    }
    else if (mode == photoOnlyLate)
    {
        roomId = {};
        notice = photoSentence() + closingSentence();
    }

    if (mode != closed)
    {
        const auto ids = reasonsFor (mode, target);
        // Options are replaced only when the list differs, which keeps the user's selection
        // otherwise.
        if (ids != reasonIds)
        {
            reasonIds = ids;
            juce::StringArray labels;
            for (const auto& id : ids)
                labels.add (reasonLabel (id));
            reasonChoice.setOptions (ids, labels);
            // photoOnly selects its single reason in advance. photoOnlyLate starts without a
            // selection, so the user has to agree to the narrower report before submitting.
            reasonChoice.setSelectedId (mode == photoOnly ? juce::String ("photo") : juce::String());
        }
    }
    refresh();
}

void ReportModal::refresh()
{
    const bool selected = reasonChoice.getSelectedId().isNotEmpty();
    const bool enabled = selected && ! submitting && mode != closed;
    submitButton.setButtonText (submitting ? utf8 ("신고하는 중…") : utf8 ("신고하기"));
    submitButton.setEnabled (enabled);
    submitButton.setInert (! enabled && ! submitting);

    // Adds the fixed parts around the notice and reasons. With a notice of 30 and reasons of 100
    // the height is 419; an error 12 px high makes it 440, since it also brings a 9 px gap. The
    // 400 is the 424 px content width less 12 px padding on each side of the notice box.
    const int height = hintTextHeight (notice, 400) + reasonChoice.heightForWidth (424)
                     + (errorText.isEmpty() ? 289 : hintTextHeight (errorText, 424) + 298);
    // The card's bottom stays where it is, so that "신고하기" stays under the pointer when the
    // error line comes or goes, or the reasons change with the answer.
    setContentHeightKeepingBottom (height);
    // Called directly because a component whose size did not change gets no resized call, while
    // the reasons inside may need new positions.
    body.resized();
    body.repaint();
    footer.resized();
}

void ReportModal::submit()
{
    const auto reason = reasonChoice.getSelectedId();
    if (submitting || reason.isEmpty() || mode == closed)
        return;
    auto* account = core.accountService();
    if (account == nullptr)
        return;
    // Set after the account check, so an early return cannot leave the form stuck in its sending
    // state.
    submitting = true;
    errorText = {};
    refresh();
    // Remembered with the request, because the same notFound answer means an expired room when one
    // was sent and a missing photo when none was.
    const bool withRoom = roomId.isNotEmpty();
    const auto token = liveness.token();
    account->report (target.user.id, roomId, reason, descriptionInput.getText().trim(), target.user.photoVersion.value_or (juce::String()),
                     [this, token, withRoom] (core::Result<core::Done> result)
                     {
                         if (token.alive())
                             answered (result, withRoom);
                     });
}

void ReportModal::answered (const core::Result<core::Done>& result, bool sentWithRoom)
{
    using core::ErrorCode;
    submitting = false;
    if (result.ok())
    {
        // Refreshes before the callback, which may close the dialog; nothing is touched after it
        // returns.
        refresh();
        if (onReported)
            onReported();
        return;
    }
    switch (result.error.code)
    {
        case ErrorCode::alreadyReported:
            refresh();
            if (onAlreadyReported)
                onAlreadyReported();
            return;
        case ErrorCode::photoUnavailable:
            roomWindowExpired = false;
            // The error text is set before applyMode, whose refresh needs it to compute the
            // height.
            errorText = utf8 ("상대가 사진을 바꾸거나 지워서 신고할 수 없어요");
            applyMode (closed);
            return;
        case ErrorCode::notFound:
            roomWindowExpired = true;
            // The room can no longer be reported, but the photo may be. The form then stays open
            // in photoOnlyLate, which clears roomId so the next request goes out without a room.
            if (sentWithRoom && photoStillReportable())
            {
                errorText = utf8 ("함께한 지 24시간이 지나 프로필 사진만 신고할 수 있어요");
                applyMode (photoOnlyLate);
            }
            else
            {
                errorText = sentWithRoom ? utf8 ("함께한 지 24시간이 지나 신고할 수 없어요") : utf8 ("상대가 사진을 바꾸거나 지워서 신고할 수 없어요");
                applyMode (closed);
            }
            return;
        case ErrorCode::rateLimited:
            errorText = utf8 ("신고를 너무 많이 했어요. 잠시 뒤에 다시 해 주세요");
            break;
        default:
            errorText = utf8 ("신고하지 못했어요. 다시 시도해 주세요");
            break;
    }
    // Reached by the failures that leave the mode alone, so the user can submit again with the
    // same reason and text.
    refresh();
}

void ReportModal::Body::resized()
{
    const int a = getWidth() - 36;
    const int r = owner.reasonChoice.heightForWidth (a);
    // The 39 is the 18 px margin, a 15 px label and a 6 px gap. The description follows the same
    // pattern: its label sits at r + 57 and its input at r + 78.
    owner.reasonChoice.setBounds (18, 39, a, r);
    owner.descriptionInput.setBounds (18, r + 78, a, 94);
    owner.footer.setBounds (0, getHeight() - 57, getWidth(), 57);
}

void ReportModal::Body::paint (juce::Graphics& g)
{
    const int a = getWidth() - 36;
    const int r = owner.reasonChoice.heightForWidth (a);
    drawFieldLabel (g, utf8 ("사유"), { 18, 18, a, 15 }, {});
    drawFieldLabel (g, utf8 ("설명"), { 18, r + 57, a, 15 }, utf8 ("· 선택"));

    const auto counterFont = theme::font (400, 12.0f);
    const auto counter = juce::String (owner.descriptionInput.getText().length()) + " / " + juce::String (maxDescription);
    g.setColour (palette::inkTertiary);
    // Right-aligned by measuring the counter's width and starting that far left of the content
    // edge.
    drawTracked (g, counterFont, counter, 18.0f + (float) a - measureTracked (counterFont, counter), r + 57, 15);

    // Despite its name this is the height of the wrapped notice. The box adds 12 px of padding
    // above and below and starts 18 px under the input, which ends at r + 172.
    const int gap = hintTextHeight (owner.notice, a - 24);
    const juce::Rectangle<float> box (18.0f, (float) (r + 190), (float) a, (float) (gap + 24));
    g.setColour (palette::canvas);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, box, 6.0f);

    drawHint (g, owner.notice, box.reduced (12.0f), palette::inkSecondary);
    if (owner.errorText.isNotEmpty())
        drawHint (g, owner.errorText, juce::Rectangle<int> (18, r + gap + 223, a, hintTextHeight (owner.errorText, a)).toFloat(),
                  palette::danger);
}

} // namespace ravu::ui
