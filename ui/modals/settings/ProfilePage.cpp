/*
 * Edits the signed-in user's photo, nickname, part and links, each sent to the account service on
 * its own. A photo runs through a small state machine: a chosen file is checked, prepared on the
 * decode thread, uploaded, and answered in photoDone, with busy, slow and retryKind deciding at
 * each step what syncPhotoControl shows. Requests made here pass through answer(), which brings
 * the reply to the page while it lives and otherwise reports a failure through the dialog. The
 * token from alive guards callbacks that come later, so it has to be ended before the members go.
 */
#include "ui/modals/settings/ProfilePage.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/account/AccountParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/modals/SocialLinksEditor.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Avatars.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/DelayedCalls.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/PhotoUpload.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/TextInput.h"

namespace ravu::ui::settings
{

namespace
{
using core::text::utf8;

using Row = SettingsModal::Row;
using Page = SettingsModal::Page;
using core::ErrorCode;
using account::signedIn;

void setRowValue (Row& row, const juce::String& text, juce::Colour colour)
{
    row.value = text;
    row.valueColour = colour;
    row.repaint();
}

/** The photo, nickname, part and links of the signed-in user. */
class ProfilePage : public Page, private juce::ChangeListener, private core::AppStore::Listener
{
public:
    class PhotoControl : public juce::Component
    {
    public:
        PhotoControl()
        {
            avatar.setTitle (utf8 ("프로필 사진 변경"));
            upload.greyWhenDisabled = true;
            remove.greyWhenDisabled = true;
            addAndMakeVisible (avatar);
            addAndMakeVisible (upload);
            addChildComponent (remove);
        }
        void resized() override
        {
            avatar.setBounds (0, 0, 40, 40);
            upload.setBounds (52, 10, upload.preferredWidth(), 19);
            // Placed from the upload button's current width: at 50 pixels wide, the remove button
            // starts at 108. Changing the upload text therefore calls for a new layout.
            remove.setBounds (52 + upload.getWidth() + 6, 10, remove.preferredWidth(), 19);
        }

        Avatar avatar { 40.0f, 20.0f };
        Button upload { ButtonVariant::chip, utf8 ("올리기") };
        Button remove { ButtonVariant::chip, utf8 ("기본 이미지로") };
    };

    ProfilePage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c), links (c)
    {
        attachRow (*this, photoRow, &photo, 220, 40);
        attachRow (*this, nicknameRow, &nickname, 220, 32);
        attachRow (*this, partRow, &part, 220, 32);
        attachRow (*this, linksRow, nullptr, 0, 19);
        linksRow.setSub (links, [this] (int) { return links.preferredHeight(); });
        links.setVisible (true);

        avatars::changes().addChangeListener (this);
        photo.upload.onPress = [this] {
            if (busy != 0)
                return;
            // After a failed upload the prepared bytes are still held, so a retry sends them again
            // without asking for the file or decoding it a second time.
            if (retryKind == 1 && jpeg.getSize() > 0)
                uploadPhoto();
            else
                choosePhoto();
        };
        photo.remove.onPress = [this] {
            if (busy != 0 || account() == nullptr)
                return;
            // Needs no look at retryKind: a first deletion and a retry are the same request, and
            // only the button's text differs.
            beginPhotoRequest (2);
            account()->deletePhoto (answer<core::Done> ([this] (core::Result<core::Done> r) { photoDone (false, r.ok(), r.error.code); },
                                                        [] (const core::ApiError& e) { return photoFailureText (false, e.code); }));
        };

        const auto* me = signedIn (core);
        nickname.setMaxLength (12);
        nickname.setText (me != nullptr ? me->nickname.value_or (juce::String()) : juce::String(), false);
        // Return and losing the focus both save. The second does nothing once the store holds the
        // new name, as saveNickname compares the two.
        nickname.onReturn = [this] { saveNickname(); };
        nickname.onFocusLost = [this] { saveNickname(); };
        // Typing clears the last error or saved message, which spoke of the earlier text.
        nickname.onChange = [this] {
            nickname.setError (false);
            setRowValue (nicknameRow, nicknameHint(), palette::inkSecondary);
        };

        part.setOptions ({ "guitar", "bass", "drums", "keys", "vocal", "other" },
                         { utf8 ("기타"), utf8 ("베이스"), utf8 ("드럼"), utf8 ("키보드"), utf8 ("보컬"), utf8 ("그 외") });
        part.setSelectedId (savedPart (me), false);
        part.onChange = [this] (const juce::String& id) {
            if (auto* service = account())
                service->setPart (id, answer<core::Me> ([this] (core::Result<core::Me> r) { partSaved (r); }, savedNothingText));
        };

        // An empty status brings back the row's standing hint.
        links.onStatus = [this] (const juce::String& text, bool isError) {
            setRowValue (linksRow, text.isNotEmpty() ? text : SocialLinksEditor::socialHint(),
                         isError ? palette::danger : palette::inkSecondary);
        };
        links.onHeightChanged = [this] { owner.layoutPage(); };
        links.onFailureAfterClosing = owner.notSavedTeller();
        const bool hasLinks = me != nullptr && me->socialLinks.has_value();
        // The row stays hidden until the user's links are known; storeChanged fills and shows it
        // if they come later.
        if (hasLinks)
            links.setLinks (*me->socialLinks);
        linksRow.setVisible (hasLinks);

        syncPhotoControl();
        core.appStore().addListener (this);
        owner.layoutPage();
    }

    ~ProfilePage() override
    {
        // Closing the dialog or turning the page takes the focus from an input without the input
        // hearing it: what it holds goes as its losing the focus would send it.
        if (signedIn (core) != nullptr)
        {
            // Both run before the token is ended and while the inputs still exist. A nickname that
            // breaks the rules is not sent; a valid one goes out, and its answer finds the token
            // dead, so only a failure is reported, through the dialog.
            saveNickname();
            links.sendBeforeClosing();
        }
        // From here on, pending answers, the 300 ms timer, the file chooser and the decode result
        // all see a dead token and leave the page alone.
        alive.end();
        core.appStore().removeListener (this);
        avatars::changes().removeChangeListener (this);
        chooser.reset();
    }

    /** The file's type and size are checked at once; reading, decoding and scaling it (up to
        ImageHeader's 64 million pixels) run on the photo cache's thread, under the upload's
        busy look, and the result comes back through the message loop. */
    void photoChosen (const juce::File& file)
    {
        auto* photos = core.photoCache();
        if (busy != 0 || signedIn (core) == nullptr || photos == nullptr || account() == nullptr)
            return;
        // A file refused here never makes the page busy, so its reason shows at once.
        if (const int refused = checkPhotoFile (file); refused != PreparedPhoto::ready)
            return photoRefused (refused);
        // Drops the bytes and preview of an earlier failed upload, so a retry cannot send the
        // previous photo.
        jpeg.reset();
        preview = {};
        beginPhotoRequest (1);
        photos->performOnDecodeThread ([this, file, token = alive.token()]() -> std::function<void()> {
            // The page may be gone by the time the decoding ends. The decode step works on its own
            // copy of the file, and the page is touched only in this returned function, after the
            // token has been checked.
            return [this, token, prepared = preparePhoto (file)]() mutable {
                if (token.alive())
                    photoPrepared (std::move (prepared));
            };
        });
    }

    juce::String describePhoto() const
    {
        // Seven fields parted by bars: hint, upload text, remove shown, hint colour, remove text,
        // upload enabled, busy. An idle page without a photo gives the hint followed by
        // |올리기|0|grey|기본 이미지로|on|0.
        return photoRow.value + "|" + photo.upload.getButtonText() + "|" + (photo.remove.isVisible() ? "1" : "0") + "|"
               + (photoRow.valueColour == palette::danger ? "red" : "grey") + "|" + photo.remove.getButtonText() + "|"
               + (photo.upload.isEnabled() ? "on" : "off") + "|" + (busy != 0 ? "1" : "0");
    }

    // Null while the row is hidden, so callers don't reach an editor that was never filled.
    SocialLinksEditor* visibleLinks() { return linksRow.isVisible() ? &links : nullptr; }

private:
    static juce::String photoHint() { return utf8 ("합주실과 친구 목록에 보여요 · JPG, PNG 5MB 이하"); }
    static juce::String nicknameHint() { return utf8 ("합주실과 친구 목록에 보이는 이름이에요"); }
    static juce::String partHint() { return utf8 ("방에서 이름 옆에 표시돼요"); }
    static juce::String savedPart (const core::Me* me) { return me != nullptr && me->part.has_value() ? *me->part : juce::String ("other"); }

    core::AccountService* account() { return core.accountService(); }

    // Any text given is shown as an error in red; an empty one restores the standing hint in grey.
    void setPhotoHint (const juce::String& text)
    {
        setRowValue (photoRow, text.isNotEmpty() ? text : photoHint(), text.isNotEmpty() ? palette::danger : palette::inkSecondary);
    }

    // Derives the whole look of the photo row from the store and from busy, slow and retryKind.
    // Call it after changing any of them. The busy look depends on slow as well as busy, so a
    // request answered within 300 ms never makes the control flicker; presses in that time are
    // turned away by the busy checks in the handlers.
    void syncPhotoControl()
    {
        const auto* me = signedIn (core);
        photo.avatar.setUserId (me != nullptr ? me->id : juce::String());
        const bool hasPhoto = me != nullptr && me->photoVersion.has_value();
        const bool uploadingSlow = busy == 1 && slow, deletingSlow = busy == 2 && slow;
        photo.avatar.setOverrideImage (uploadingSlow ? preview : juce::Image());
        photo.avatar.setAvatarAlpha (uploadingSlow ? 0.5f : 1.0f);
        if (uploadingSlow || deletingSlow)
            photo.avatar.onClick = nullptr;
        else
            photo.avatar.onClick = [this] {
                if (busy == 0)
                    choosePhoto();
            };
        // The order gives the priority: a running upload hides a retry, and a retry hides the
        // ordinary text, even when a photo is already set.
        photo.upload.setButtonText (uploadingSlow      ? utf8 ("올리는 중…")
                                    : retryKind == 1   ? utf8 ("다시 시도")
                                    : hasPhoto         ? utf8 ("변경")
                                                       : utf8 ("올리기"));
        photo.remove.setButtonText (deletingSlow ? utf8 ("지우는 중…") : retryKind == 2 ? utf8 ("다시 시도") : utf8 ("기본 이미지로"));
        photo.remove.setVisible (hasPhoto);
        for (auto* b : { &photo.upload, &photo.remove })
        {
            b->setEnabled (! (uploadingSlow || deletingSlow));
            b->setInert (uploadingSlow || deletingSlow);
        }
        // The texts above may have changed the buttons' widths, and the control's own size stays
        // the same, so the layout is called directly.
        photo.resized();
        photo.repaint();
    }

    void choosePhoto()
    {
        // Kept as a member because the chooser has to live until its asynchronous callback has
        // run.
        chooser = std::make_unique<juce::FileChooser> (utf8 ("프로필 사진"), juce::File(), "*.jpg;*.jpeg;*.png;*.webp", true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, token = alive.token()] (const juce::FileChooser& fc) {
                                  const auto file = fc.getResult();
                                  // Cancelling gives an empty file, which does not exist and so
                                  // ends the matter here.
                                  if (token.alive() && file.existsAsFile())
                                      photoChosen (file);
                              });
    }

    void photoPrepared (PreparedPhoto prepared)
    {
        if (prepared.error != PreparedPhoto::ready)
            return photoRefused (prepared.error);
        jpeg = std::move (prepared.bytes);
        // The preview is set before the sync: if decoding has already taken over 300 ms, the
        // avatar switches to the new photo at half strength before the upload starts. The page is
        // still busy from photoChosen, so decoding and upload share one busy period.
        preview = prepared.image;
        syncPhotoControl();
        sendPhoto();
    }

    void photoRefused (int error)
    {
        // Also reached before any request has begun, when the file check refuses; ending is
        // harmless then, as it only raises the generation.
        endPhotoRequest();
        retryKind = 0;
        setPhotoHint (photoErrorText (error));
        syncPhotoControl();
    }

    void uploadPhoto()
    {
        if (account() == nullptr)
            return;
        beginPhotoRequest (1);
        sendPhoto();
    }

    void sendPhoto()
    {
        account()->uploadPhoto (jpeg, answer<core::Me> ([this] (core::Result<core::Me> r) { photoDone (true, r.ok(), r.error.code); },
                                                        [] (const core::ApiError& e) { return photoFailureText (true, e.code); }));
    }

    /** Busy with an upload (1) or a deletion (2); its busy look comes only after 300 ms. */
    void beginPhotoRequest (int kind)
    {
        retryKind = 0;
        setPhotoHint ({});
        busy = kind;
        slow = false;
        // Each begin and end raises the generation, so a timer only acts for its own request. If
        // an upload begins as 1, ends at 200 ms as 2, and another begins at 250 ms as 3, the first
        // timer fires at 300 ms holding 1 and does nothing; the second request gets its full 300
        // ms.
        const int g = ++generation;
        delayed.after (300, [this, token = alive.token(), g] {
            if (token.alive() && g == generation && busy != 0)
            {
                slow = true;
                syncPhotoControl();
            }
        });
        syncPhotoControl();
    }

    void endPhotoRequest()
    {
        busy = 0;
        slow = false;
        ++generation;
    }

    void photoDone (bool upload, bool ok, ErrorCode code)
    {
        endPhotoRequest();
        if (ok)
        {
            retryKind = 0;
            if (upload)
            {
                // The bytes are kept after a failure for the retry and dropped only on success.
                jpeg.reset();
                preview = {};
            }
            setPhotoHint ({});
        }
        else
        {
            // A rate limit offers no retry, since trying again at once would meet the same limit.
            // Otherwise the button of the failed action turns into the retry: 1 for the upload, 2
            // for the deletion.
            retryKind = code == ErrorCode::rateLimited ? 0 : upload ? 1 : 2;
            setPhotoHint (photoFailureText (upload, code));
        }
        syncPhotoControl();
    }

    static juce::String savedNothingText (const core::ApiError& error) { return errorText (error); }

    static juce::String photoFailureText (bool upload, ErrorCode code)
    {
        if (code == ErrorCode::rateLimited)
            return utf8 ("사진을 너무 자주 바꿨어요. 잠시 뒤에 다시 해 주세요");
        const bool offline = code == ErrorCode::network || code == ErrorCode::timeout;
        // Put together from three parts: an upload that times out reads "사진을 올리지 못했어요. 인터넷 연결을 확인해
        // 주세요".
        return utf8 ("사진을 ") + utf8 (upload ? "올리지" : "지우지")
               + utf8 (offline ? " 못했어요. 인터넷 연결을 확인해 주세요" : " 못했어요. 다시 시도해 주세요");
    }

    /** The answer goes to the page while it lives. A failure that comes once the page has gone
        (the dialog closed, or turned to another page, with the request on its way) is said where
        the user is then: left unsaid, it would pass for saved. */
    template <typename T>
    std::function<void (core::Result<T>)> answer (std::function<void (core::Result<T>)> onPage,
                                                  std::function<juce::String (const core::ApiError&)> failureText)
    {
        // The token and the dialog's teller are taken when the request is sent, because neither
        // can be asked of a page that no longer exists. The page's handler runs only behind the
        // live token, which is what lets it capture the page.
        return [token = alive.token(), onPage = std::move (onPage), failureText = std::move (failureText),
                tell = owner.notSavedTeller()] (core::Result<T> r) {
            if (token.alive())
                onPage (std::move (r));
            else if (! r.ok())
                tell (failureText (r.error));
        };
    }

    void saveNickname()
    {
        const auto* me = signedIn (core);
        const auto text = nickname.getText().trim();
        // Compared after trimming, so adding spaces around the saved name, or leaving the field
        // untouched, sends nothing.
        if (me != nullptr && me->nickname.has_value() && *me->nickname == text)
            return;
        if (const auto verdict = core::rules::checkNickname (text); verdict != core::rules::Verdict::ok)
        {
            nickname.setError (true);
            auto hint = nicknameRuleText (verdict);
            // Some verdicts may have no text of their own; the row then asks for a nickname, so a
            // refusal never shows as an empty line.
            setRowValue (nicknameRow, hint.isNotEmpty() ? hint : utf8 ("닉네임을 입력해 주세요"), palette::danger);
            return;
        }
        if (auto* service = account())
            service->setNickname (text, answer<core::Me> ([this] (core::Result<core::Me> r) {
                if (r.ok())
                    setRowValue (nicknameRow, utf8 ("저장했어요 · ") + nicknameHint(), palette::inkSecondary);
                else
                    setRowValue (nicknameRow, errorText (r.error), palette::danger);
            }, savedNothingText));
    }

    /** A refused part is said and the saved one put back: left showing, it would read as saved. */
    void partSaved (const core::Result<core::Me>& r)
    {
        if (r.ok())
            return setRowValue (partRow, partHint(), palette::inkSecondary);
        // Set quietly, so that putting the saved part back does not send it as a new choice.
        part.setSelectedIdQuietly (savedPart (signedIn (core)));
        setRowValue (partRow, errorText (r.error), palette::danger);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { syncPhotoControl(); }

    void storeChanged (core::AppStore::Change change) override
    {
        if (change != core::AppStore::me)
            return;
        const auto* me = signedIn (core);
        const bool hasLinks = me != nullptr && me->socialLinks.has_value();
        // The links go into the editor only when the row turns from hidden to shown. Later changes
        // to the user leave the editor alone, so an update caused by another field cannot
        // overwrite links being typed. The nickname and part inputs are not refilled here either.
        if (hasLinks != linksRow.isVisible())
        {
            if (hasLinks)
                links.setLinks (*me->socialLinks);
            linksRow.setVisible (hasLinks);
            owner.layoutPage();
        }
        syncPhotoControl();
    }

    core::RavuCore& core;
    core::Liveness alive;
    DelayedCalls delayed;
    // busy and retryKind share their codes: 0 for none, 1 for an upload, 2 for a deletion.
    // beginPhotoRequest clears retryKind, so a running request and an offered retry do not
    // overlap.
    int busy = 0, retryKind = 0, generation = 0;
    bool slow = false;
    juce::MemoryBlock jpeg;
    juce::Image preview;
    std::unique_ptr<juce::FileChooser> chooser;

    Row photoRow { utf8 ("프로필 사진"), photoHint() };
    Row nicknameRow { utf8 ("닉네임"), nicknameHint() };
    Row partRow { utf8 ("파트"), partHint() };
    Row linksRow { utf8 ("SNS 링크"), SocialLinksEditor::socialHint() };
    PhotoControl photo;
    TextInput nickname { {}, false };
    Select part;
    SocialLinksEditor links;
};

// Null for any other kind of page, which is how the probes below come to give nothing there.
ProfilePage* profilePage (Page& page) { return dynamic_cast<ProfilePage*> (&page); }

} // namespace

std::unique_ptr<SettingsModal::Page> makeProfilePage (SettingsModal& owner)
{
    return std::make_unique<ProfilePage> (owner, owner.core);
}

juce::String describePhotoControl (SettingsModal::Page& page)
{
    auto* p = profilePage (page);
    return p != nullptr ? p->describePhoto() : juce::String();
}

void pickPhotoFile (SettingsModal::Page& page, const juce::File& file)
{
    if (auto* p = profilePage (page))
        p->photoChosen (file);
}

SocialLinksEditor* socialLinksEditorOf (SettingsModal::Page& page)
{
    auto* p = profilePage (page);
    return p != nullptr ? p->visibleLinks() : nullptr;
}

} // namespace ravu::ui::settings
