// The social links group: the settings' links editor (adding rows, pasted addresses, faulty
// handles while typing and on Enter, server field errors and failed or pending saves, the
// platform list, removal) and the link buttons on profiles, also against a service that sends
// no links. Opened addresses only go to the group's hook.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/ApiError.h"
#include "core/base/Text.h"
#include "core/model/Social.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/modals/SocialLinkButton.h"
#include "ui/modals/SocialLinksEditor.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{
namespace social = core::social;

using core::text::utf8;
juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
// Six upper-case digits without the alpha, so the reports read like the colour codes in the check
// texts.
juce::String hex (juce::Colour c) { return c.toDisplayString (false).toUpperCase(); }

// The seed's friends with links: F1 (k1 "seoyeon") has instagram A, youtube B, soundcloud S;
// F2 (k2 "minjun") threads C; F3 none.
constexpr const char* friend1 = "u_seed_02";
constexpr const char* friend2 = "u_seed_01";
constexpr const char* friend3 = "u_seed_03";
constexpr const char* k1 = "seoyeon";
constexpr const char* k2 = "minjun";
// The characters matter to the steps: the handles with a full stop are refused by SoundCloud's
// rule, the hyphen in handleS is allowed there, and handleA gets its full stop doubled to provoke
// the "dots" error.
const juce::String handleA ("seoyeon.music"), handleB ("seoyeonmusic"), handleS ("seoyeon-music"), handleC ("minjun.plays"),
    handleD ("minjun.jams");
// Written the way describeRow reports a row, the text and then the colour of its description after
// a bar. A failed save ends in "|red" instead.
const juce::String idleDescription = utf8 ("프로필에 최대 3개까지 보여요|grey");

/** What each platform shows and opens, written out here so that the group pins the texts. */
struct PlatformTexts
{
    social::Platform platform;
    const char* name;   // list item, tooltip and accessible title
    const char* prefix; // shown inside the handle field
    const char* urlHead;
    const char* urlTail;
};
const PlatformTexts platformTexts[] = {
    { social::Platform::instagram, "인스타그램", "instagram.com/", "https://www.instagram.com/", "/" },
    { social::Platform::threads, "스레드", "threads.com/@", "https://www.threads.com/@", "" },
    { social::Platform::youtube, "유튜브", "youtube.com/@", "https://www.youtube.com/@", "" },
    { social::Platform::soundcloud, "사운드클라우드", "soundcloud.com/", "https://soundcloud.com/", "" },
};

// A platform without an entry gets the first one, so the reference is valid but the checks would
// then compare with Instagram's texts. A new platform needs its own entry in the table.
const PlatformTexts& textsOf (social::Platform p)
{
    for (const auto& t : platformTexts)
        if (t.platform == p)
            return t;
    return platformTexts[0];
}

/** The settings' text for a failed save, the rule the nickname row uses too. */
juce::String saveErrorText (core::ErrorCode code)
{
    // A refused connection and a timeout share one text. Codes not listed here fall to the general
    // one.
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
bool isInert (juce::Component& b) { return b.getMouseCursor() == juce::MouseCursor::NormalCursor || ! b.isEnabled(); }

// Save requests are told from the rest by this test, so that overrides and delays on the fake
// service leave the loading of accounts and profiles alone.
bool isMePatch (const core::HttpRequest& request) { return request.method == "PATCH" && request.path == "/me"; }

juce::Image snapshot (juce::Component& c, juce::Rectangle<int> area, float scale)
{
    // The area is clipped to the component, so a part that sticks out makes the image smaller and
    // moves its origin. At scale 2 a pixel index is halved to get back to component coordinates.
    return c.createComponentSnapshot (area, true, scale);
}

juce::String rect4 (juce::Rectangle<int> r) { return UiSelfTest::boundsText (r); }
} // namespace

void UiSelfTest::captureSnsPng (const juce::Image& image, const juce::String& name)
{
    if (image.isValid())
        writeCapturePng (image, "sns-" + name);
}

/** The social links group's state and the readers its steps share. Every step it adds keeps it
    alive; it lives on the message thread with the self-test that owns the steps. */
struct UiSelfTest::Sns : UiSelfTest::GroupState<UiSelfTest::Sns>
{
    explicit Sns (UiSelfTest& owner) : GroupState (owner), core (owner.core) {}

    core::RavuCore& core;
    // The addresses the link buttons tried to open, in click order. The hook set in addStartSteps
    // fills it, and the steps clear it before they click.
    juce::StringArray opened;
    // The save count noted by snapshotSent. A later sentCount() equal to it shows that the editor
    // has sent nothing in between.
    int sent = 0;
    // The signed-in account's id. It is empty until the first steps run, so it must be read inside
    // a step and not copied while steps are being queued.
    juce::String userId;

    void check (bool ok, const juce::String& detail) { t.check (ok, detail); }
    bool expect (bool ok, const juce::String& what) { return t.expect (ok, what); }
    void info (const juce::String& text) { t.info (text); }
    void typeText (const juce::String& text) { t.typeText (text); }
    void click (juce::Component& c) { t.click (c); }

    // The settings' links editor.
    SettingsModal* settings() const { return dynamic_cast<SettingsModal*> (t.findSettingsModal()); }
    // Null while the settings are closed and also when the page has no links row, as with a
    // service that sends no links. The readers below turn that into 0, false or an empty text.
    SocialLinksEditor* links() const
    {
        auto* s = settings();
        return s != nullptr ? s->socialLinksEditor() : nullptr;
    }
    int rows() const
    {
        auto* e = links();
        return e != nullptr ? e->rowCount() : 0;
    }
    // One entry per row in the form platform|handle|dimmed platforms, for example
    // "instagram|seoyeon.music|threads / threads||instagram" for a filled row and a new one.
    juce::String rowTexts() const
    {
        auto* e = links();
        return e != nullptr ? e->describeRows().joinIntoString (" / ") : juce::String();
    }
    // An index past the last row gives an empty string, as StringArray does for any index out of
    // range.
    juce::String rowText (int i) const
    {
        auto* e = links();
        return e != nullptr ? e->describeRows()[i] : juce::String();
    }
    TextInput* field (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() ? e->rowHandleInput (i) : nullptr;
    }
    /** The row texts as describeRows gives them, but with the platforms each row's list itself
        shows dimmed, found by their names. */
    juce::String rowTextsAsShown() const
    {
        auto* e = links();
        if (e == nullptr)
            return {};
        juce::StringArray out;
        for (int i = 0; i < e->rowCount(); ++i)
        {
            auto* select = e->rowPlatformSelect (i);
            juce::StringArray dimmed;
            // The outer loop runs over the platforms and not over the list items, so the dimmed
            // ids come out in platform order whatever order the list shows. The result is compared
            // as text with what describeRows gives.
            for (auto platform : social::platforms())
                for (int k = 0; k < select->getNumItems(); ++k)
                    if (select->getItemText (k) == social::platformName (platform) && ! select->isItemEnabled (select->getItemId (k)))
                        dimmed.add (social::platformId (platform));
            out.add (select->getSelectedId() + "|" + e->rowHandleInput (i)->getText() + "|" + dimmed.joinIntoString (","));
        }
        return out.joinIntoString (" / ");
    }
    // Compares what the editor says about its rows with what the drop-down lists really have
    // disabled, so that a change to one without the other shows up.
    void checkDimmedAsShown (const juce::String& label)
    {
        check (rowTextsAsShown() == rowTexts(), label + utf8 (": 목록에 흐리게 보이는 항목 ") + rowTextsAsShown());
    }
    juce::String fieldText (int i) const
    {
        auto* f = field (i);
        return f != nullptr ? f->getText() : juce::String();
    }
    // Also false when the editor or the row is missing. A check that a row has no error therefore
    // needs its own test that the editor is there, as most callers add.
    bool hasError (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() && e->rowHasError (i);
    }
    // The short kind of the error, such as "chars" or "length". The sentence the user reads comes
    // from message().
    juce::String errorKind (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() ? e->rowErrorText (i) : juce::String();
    }
    juce::String message (int i) const
    {
        auto* e = links();
        return e != nullptr && i < e->rowCount() ? e->rowMessage (i) : juce::String();
    }
    // Read straight from the fake service's data, not from the store, in saved order:
    // "instagram:seoyeon.music,youtube:seoyeonmusic". Without a fake service it is empty.
    juce::String serverText() const
    {
        juce::StringArray out;
        if (auto* fake = core.fakeServer())
            for (const auto& l : fake->socialLinksOf (userId))
                out.add (l.platform + ":" + l.handle);
        return out.joinIntoString (",");
    }
    // The expected text is copied into the condition, because the wait polls it after the queuing
    // function has returned.
    std::function<bool()> serverIs (juce::String expected)
    {
        return [this, expected] { return serverText() == expected; };
    }
    juce::String description() const
    {
        auto* s = settings();
        return s != nullptr ? s->describeRow (utf8 ("SNS 링크")) : juce::String();
    }
    int sentCount() const
    {
        auto* e = links();
        return e != nullptr ? e->getSaveCount() : 0;
    }
    // Asks the account service and not the editor, so it still answers after the settings have
    // closed in the middle of a save.
    bool saving() const
    {
        auto* a = core.accountService();
        return a != nullptr && a->socialSaveBusy();
    }
    bool noSettings() const { return settings() == nullptr; }

    // Input into the editor.
    void press (int keyCode) { t.pressKey (juce::KeyPress (keyCode)); }
    void focusRow (int i)
    {
        if (auto* f = field (i))
            f->grabFocus();
    }
    // With everything selected, the next typeText replaces the handle instead of adding to it.
    void selectAll (int i)
    {
        if (auto* f = field (i))
        {
            f->grabFocus();
            f->getEditor().selectAll();
        }
    }
    // The next typed character is then appended, as in "abc" becoming "abcd".
    void caretToEnd (int i)
    {
        if (auto* f = field (i))
        {
            f->grabFocus();
            f->getEditor().moveCaretToEnd();
        }
    }
    // Inserts the text in one piece, as a paste does, so the editor sees the whole address in a
    // single change. It replaces a selection but does not move the focus.
    void paste (int i, const juce::String& text)
    {
        if (auto* f = field (i))
            f->getEditor().insertTextAtCaret (text);
    }
    // With notify true the change counts as an edit and the row's error and the description are
    // renewed. False replaces the text quietly, for steps that paste straight afterwards.
    void setRow (int i, const juce::String& text, bool notify)
    {
        if (auto* f = field (i))
            f->setText (text, notify);
    }
    void setPlatform (int i, const juce::String& id)
    {
        auto* e = links();
        if (e != nullptr && i < e->rowCount())
            e->rowPlatformSelect (i)->setSelectedId (id, true);
    }
    void clickAdd()
    {
        if (auto* e = links())
            click (e->getAddButton());
    }
    void clickRemove (int i)
    {
        auto* e = links();
        if (e != nullptr && i < e->rowCount())
            click (*e->rowRemoveButton (i));
    }
    void snapshotSent() { sent = sentCount(); }
    // The key goes to the modal directly, so it works wherever the focus is. When the settings are
    // already closed nothing happens.
    void escapeSettings()
    {
        if (auto* s = settings())
            s->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
    // Page 1 is the one that holds the links row. The steps call showPage (1) as well before they
    // read the rows.
    void openSettingsProfile()
    {
        if (auto* r = t.root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (1);
    }

    // Captures.
    juce::Component* topLevel() const
    {
        auto* r = t.root();
        return r != nullptr ? r->getTopLevelComponent() : nullptr;
    }
    void captureWindow (const juce::String& name)
    {
        if (auto* top = topLevel())
            captureSnsPng (snapshot (*top, top->getLocalBounds(), 2.0f), name);
    }
    // The area is given in the component's own coordinates and moved into the window's. Drawing
    // from the window brings in what lies over the component, such as a tooltip.
    void captureRegion (juce::Component& c, juce::Rectangle<int> area, const juce::String& name)
    {
        if (auto* top = topLevel())
            captureSnsPng (snapshot (*top, top->getLocalArea (&c, area).getIntersection (top->getLocalBounds()), 2.0f), name);
    }
    // Adds 10 pixels at each side, 62 above for the row's title and 12 below. An editor of 400 by
    // 100 gives an area of 420 by 174 before it is cut to the window.
    void captureEditorArea (const juce::String& name)
    {
        if (auto* e = links())
            captureRegion (*e, { -10, -62, e->getWidth() + 20, e->getHeight() + 74 }, name);
    }

    // The account as the store has it.
    void refreshMe()
    {
        // The answer is ignored here. Steps that need the new data wait until the store shows it.
        if (auto* a = core.accountService())
            a->refreshMe ([] (auto) {});
    }
    // Three cases have to be kept apart: no value when there is no account or the service sent no
    // links, an empty list when the account has none, and the links themselves.
    std::optional<std::vector<core::SocialLink>> meLinks() const
    {
        return core.appStore().state().me.has_value() ? core.appStore().state().me->socialLinks : std::nullopt;
    }
    bool meLinksEmpty() const
    {
        const auto l = meLinks();
        return l.has_value() && l->empty();
    }
    // The switch alone changes nothing on the client. The refresh that follows brings the field
    // into the store or takes it out.
    void linksSupport (bool on)
    {
        if (auto* fake = core.fakeServer())
            fake->socialLinksEnabled = on;
        refreshMe();
    }
    // Needs an account in the store, since meLinks() has no value either when nobody is signed in.
    bool linksAbsent() const { return core.appStore().state().me.has_value() && ! meLinks().has_value(); }

    // Profiles and their link buttons.
    ProfileModal* profile() const
    {
        auto* h = t.home();
        return h != nullptr ? findOfType<ProfileModal> (h->openModal()) : nullptr;
    }
    // Only the id is filled in. The name, links and the rest come with the load, so loaded() has
    // to be awaited before checking the profile.
    void openProfile (const juce::String& id)
    {
        if (auto* h = t.home())
        {
            core::UserPublic u;
            u.id = id;
            h->showProfile (u);
        }
    }
    // Comparing the id keeps a profile that is still open from an earlier step from passing as the
    // one just asked for.
    std::function<bool()> loaded (const juce::String& id)
    {
        return [this, id] {
            auto* m = profile();
            return m != nullptr && m->isLoaded() && m->getUser().id == id;
        };
    }
    // Pixel checks and captures wait for this, because the opening animation would still move or
    // fade what they measure.
    bool profileAtRest() const
    {
        auto* m = profile();
        return m != nullptr && ! m->isAnimating();
    }
    void closeProfile()
    {
        if (auto* h = t.home())
            h->closeModals();
    }
    juce::TooltipWindow* tooltipWindow() const { return findOfType<juce::TooltipWindow> (topLevel()); }
    // The pointers belong to the profile window and end with it, so a step uses them at once and
    // fetches them again next time.
    static std::vector<SocialLinkButton*> buttonsOf (ProfileModal& m)
    {
        std::vector<SocialLinkButton*> out;
        for (auto& b : m.getSocialButtons())
            out.push_back (b.get());
        return out;
    }
    static social::Platform platformOf (const SocialLinkButton& b) { return static_cast<social::Platform> (b.platform); }
    static juce::String urlOf (social::Platform p, const juce::String& handle)
    {
        return juce::String (textsOf (p).urlHead) + handle + textsOf (p).urlTail;
    }
    // With all false only the first button is clicked. The hook collects the addresses, so no
    // browser opens.
    void clickLinks (bool all)
    {
        if (auto* m = profile())
            for (auto* b : buttonsOf (*m))
            {
                click (*b);
                if (! all)
                    break;
            }
    }
    // l is the label put before the text of each check, x the expected links as "platform:handle"
    // in display order. An empty x means that the profile must have no links row.
    void checkProfile (const juce::String& l, const juce::StringArray& x);
    void checkHintInk (SocialLinksEditor& e);
    void checkErrorInkLeft (SocialLinksEditor& e, juce::Rectangle<float> errorLine, int fieldX);

    // The sequences, in the order they run.
    void addStartSteps();
    void addEmptyEditorSteps();
    void addFirstLinkSteps();
    void addPastedAddressSteps();
    void addFaultyHandleSteps();
    void addServerErrorSteps();
    void addPlatformListSteps();
    void addDotsAndEdgesSteps();
    void addPendingSaveSteps();
    void addProfileButtonSteps();
    void addOldServerSteps();
};

void UiSelfTest::addSnsTests()
{
    // Inside a plugin the group queues just one line of information, and no state is created.
    if (core.configuration().isPlugin)
    {
        addStep ([this] { info (utf8 ("sns: 플러그인이라 건너뜀")); }, 0);
        return;
    }
    // The local pointer ends with this function; the queued steps keep the group alive. Each
    // sequence starts from the rows and server values the one before it left, so they cannot be
    // reordered or left out one by one.
    auto sns = std::make_shared<Sns> (*this);
    sns->addStartSteps();
    sns->addEmptyEditorSteps();
    sns->addFirstLinkSteps();
    sns->addPastedAddressSteps();
    sns->addFaultyHandleSteps();
    sns->addServerErrorSteps();
    sns->addPlatformListSteps();
    sns->addDotsAndEdgesSteps();
    sns->addPendingSaveSteps();
    sns->addProfileButtonSteps();
    sns->addOldServerSteps();
}

/** The red text as drawn starts at the handle field's left edge (its first glyph's bearing aside). */
void UiSelfTest::Sns::checkErrorInkLeft (SocialLinksEditor& e, juce::Rectangle<float> errorLine, int fieldX)
{
    // Starts 8 pixels left of the field so that text set too far left is found too. fieldX must be
    // at least 8, or the clipped snapshot would no longer begin at strip.getX().
    const juce::Rectangle<int> strip (fieldX - 8, (int) errorLine.getY() - 2, 40, (int) errorLine.getHeight() + 4);
    const auto image = snapshot (e, strip, 2.0f);
    int left = -1;
    // Goes column by column, so the first match is the leftmost red ink. Setting left also ends
    // the outer loop.
    for (int x = 0; x < image.getWidth() && left < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 100 && coloursNear (c, palette::danger, 60))
            {
                left = x;
                break;
            }
    // With the field at 177 the strip starts at 169, and a first red pixel at 17 gives 169 + 8.5 =
    // 177.5, inside the one pixel allowed. When no ink was found left is -1, and the check fails
    // on that.
    const float inkLeft = (float) strip.getX() + (float) left / 2.0f;
    check (left >= 0 && inkLeft >= (float) fieldX && inkLeft < (float) fieldX + 1.0f,
           utf8 ("빨간 글자 왼쪽 = 입력 칸 왼쪽 (") + juce::String (inkLeft, 1) + " / " + juce::String (fieldX) + ")");
}

/** The three-links hint as drawn: its ink ends where the whole text would end, in the hint colour. */
void UiSelfTest::Sns::checkHintInk (SocialLinksEditor& e)
{
    const auto hint = e.hintBounds();
    const auto image = snapshot (e, hint, 2.0f);
    int right = -1;
    juce::Colour darkest (juce::Colours::white);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The editor draws no background: ink is what is not transparent.
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() < 40)
                continue;
            right = juce::jmax (right, x);
            // Faint edge pixels count for the right end of the text but not for its colour, which
            // comes from nearly opaque pixels. Alpha is set to full so that the comparison is
            // about the colour alone.
            if (c.getAlpha() > 200 && c.getPerceivedBrightness() < darkest.getPerceivedBrightness())
                darkest = c.withAlpha ((juce::uint8) 255);
        }
    // The width of the whole sentence in the same font. A hint cut short would end well before it.
    const float textWidth = theme::stringWidth (theme::font (400, 12.0f), utf8 ("최대 3개까지 추가할 수 있어요"));
    // The ink ends behind its last pixel, hence the + 1, and 2 pixels make one unit: a last pixel
    // of 319 gives 160. Without ink the result is 0 and the width check fails.
    const float inkRight = (float) (right + 1) / 2.0f;
    check (std::abs (inkRight - textWidth) <= 2.0f, utf8 ("안내 글자 끝 = 글 전체 폭 (") + juce::String (inkRight, 1) + " / " + juce::String (textWidth, 1) + ")");
    check (coloursNear (darkest, palette::inkTertiary, 12), utf8 ("안내 글자 색 #AAAAAA (") + hex (darkest) + ")");
}

void UiSelfTest::Sns::checkProfile (const juce::String& l, const juce::StringArray& x)
{
    auto* m = profile();
    // Without a window the rest would read a null pointer, so the failed expectation ends the
    // checks for this profile.
    if (! expect (m != nullptr, l + utf8 (": 프로필 창")))
        return;
    const auto k = buttonsOf (*m);
    juce::StringArray y;
    for (auto* b : k)
        y.add (social::platformId (platformOf (*b)) + ":" + b->handle);
    check (y == x, l + utf8 (": 링크 ") + y.joinIntoString (","));
    const auto r = m->bodyLayout();
    // A profile without links has to drop the row entirely: a negative snsY stands for no row, and
    // no button may be left.
    if (x.isEmpty())
    {
        check (r.snsY < 0 && k.empty(), l + utf8 (": SNS 줄 없음"));
        return;
    }
    auto* body = findOfType<ProfileModal::Body> (m);
    if (! expect (body != nullptr && ! k.empty(), l + utf8 (": 링크 버튼")))
        return;
    // The buttons are anchored at the right, 18 from the edge, and follow each other 6 apart. In a
    // body 340 wide, three buttons of 22 start at 244, 272 and 300, and the last ends at 322.
    bool laid = k.back()->getRight() == body->getWidth() - 18;
    for (size_t i = 0; i < k.size(); ++i)
    {
        laid = laid && k[i]->getWidth() == 22 && k[i]->getHeight() == 22 && k[i]->getY() == r.snsY;
        if (i > 0)
            laid = laid && k[i]->getX() == k[i - 1]->getRight() + 6;
    }
    check (laid, l + utf8 (": 오른쪽 끝·22 틀·사이 6 (첫 ") + rect4 (k.front()->getBounds()) + ")");

    const auto labels = profileInfoLabels (*m);
    const auto r0 = m->infoRowBounds (0), r1 = m->infoRowBounds (1), rl = m->infoRowBounds (labels.size() - 1);
    // The gap between the first two info rows is the measure. The gap from the last info row to
    // the links row must equal it to within 0.75 pixels.
    const float g = r1.getY() - r0.getBottom();
    const float u = (float) r.snsY - rl.getBottom();
    check (std::abs (u - g) <= 0.75f && labels[0] == utf8 ("파트") && labels[1] == utf8 ("상태"),
           l + utf8 (": 위 간격 ") + juce::String (u, 2) + utf8 (" = 파트·상태 ") + juce::String (g, 2) + utf8 (" (줄 ")
               + labels.joinIntoString (",") + ")");
    // The bottom of the links row. What follows depends on the profile: the review box, the
    // blocking hint, or the end of the body, each with its own spacing check.
    const int h = r.snsY + 22;
    if (m->reviewBox.isVisible())
    {
        const float v = (float) (m->reviewBox.getY() - h);
        check (std::abs (v - g) <= 0.75f, l + utf8 (": 아래 요약 상자 간격 ") + juce::String (v, 2));
    }
    else if (r.hintY < 0)
        check (std::abs ((float) (r.height - h) - (((float) r.lastRowY + 17.0f - rl.getBottom()) + 18.0f)) <= 0.75f,
               l + utf8 (": 끝 간격 (정보 줄이 끝일 때와 같다)"));
    else
    {
        // The hint is painted text and has no component to ask for bounds. It is laid out again
        // here with the same font and box, and the outline gives the top of the glyphs rather than
        // the top of their line.
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (theme::font (400, 12.0f), utf8 ("친구를 먼저 삭제해야 차단할 수 있어요"), 0.0f, 0.0f, 304.0f,
                                 juce::Justification::left);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 18.0f, (float) r.hintY, 304.0f, 15.0f, juce::Justification::centredLeft);
        juce::Path outline;
        glyphs.createPath (outline);
        const float v = outline.getBounds().getY() - (float) h;
        check (std::abs (v - g) <= 0.75f, l + utf8 (": 아래 차단 안내 간격 ") + juce::String (v, 2));
    }
    // The footer adds 57 to the window's content when it is showing. A links row left out of the
    // body height would be noticed here.
    check (m->getContentHeight() == r.height + (m->footer.isVisible() ? 57 : 0), l + utf8 (": 창 높이 = 본문 + 아래 줄"));

    const auto label = snapshot (*body, { 18, r.snsY, 40, 22 }, 1.0f);
    // The body draws no background of its own: ink is what is drawn and dark.
    int n = 0, minY = 99, maxY = -1;
    // White is the start value, so if no dark pixel is found the colour check further down fails
    // instead of passing by chance.
    juce::Colour darkest (juce::Colours::white);
    for (int yy = 0; yy < label.getHeight(); ++yy)
        for (int xx = 0; xx < label.getWidth(); ++xx)
            if (const auto c = label.getPixelAt (xx, yy); c.getAlpha() >= 128 && c.getRed() < 200)
            {
                ++n;
                minY = juce::jmin (minY, yy);
                maxY = juce::jmax (maxY, yy);
                if (c.getAlpha() > 200 && c.getPerceivedBrightness() < darkest.getPerceivedBrightness())
                    darkest = c.withAlpha ((juce::uint8) 255);
            }
    // The label's box has pixel rows 0 to 21, so its middle is 10.5. Ink from row 6 to row 15
    // gives exactly that, and up to 1.5 rows of difference are accepted.
    check (n > 10 && std::abs ((float) (minY + maxY) / 2.0f - 10.5f) <= 1.5f,
           l + ": " + quoted ("SNS") + utf8 (" 라벨 (점 ") + juce::String (n) + utf8 (", 세로 ") + juce::String (minY) + "~" + juce::String (maxY) + ")");
    check (coloursNear (darkest, palette::inkSecondary, 16), l + ": " + quoted ("SNS") + utf8 (" 라벨 색 (") + hex (darkest) + ")");
    // The tooltip names platform and handle, while the accessible title names the platform and the
    // action.
    for (auto* b : k)
        check (b->getTooltip() == utf8 (textsOf (platformOf (*b)).name) + utf8 (" · ") + b->handle
                   && b->getTitle() == utf8 (textsOf (platformOf (*b)).name) + utf8 (" 열기"),
               l + utf8 (": 툴팁 ") + quoted (b->getTooltip()) + utf8 (" · 이름 ") + quoted (b->getTitle()));

    // At double scale the 22 pixel button is 44 by 44. Column 22 is near the middle, away from the
    // rounded corners; rows 0 and 1 are the one pixel frame, and row 6 lies on the face above the
    // logo.
    const auto face = snapshot (*k.front(), k.front()->getLocalBounds(), 2.0f);
    const juce::Colour frame (0xFFEBEBEBu);
    const bool frameOk = coloursNear (face.getPixelAt (22, 0), frame, 6) && coloursNear (face.getPixelAt (22, 1), frame, 6);
    check (frameOk && coloursNear (face.getPixelAt (22, 6), juce::Colours::white, 3),
           l + utf8 (": 틀 테두리 #EBEBEB · 흰 면 (") + hex (face.getPixelAt (22, 0)) + ")");
    int minX = 99, maxX = -1;
    minY = 99, maxY = -1;
    // Starts at 3 and stops at 40 to leave the frame out, so whatever is not white in between is
    // the logo.
    for (int yy = 3; yy <= 40; ++yy)
        for (int xx = 3; xx <= 40; ++xx)
            if (! coloursNear (face.getPixelAt (xx, yy), juce::Colours::white, 24))
            {
                minX = juce::jmin (minX, xx), maxX = juce::jmax (maxX, xx);
                minY = juce::jmin (minY, yy), maxY = juce::jmax (maxY, yy);
            }
    // The logo's longer side is 22 × 0.6 = 13.2, about 26 pixels at double scale. Ink from 9 to 34
    // measures 26 and has its middle at 21.5, the middle of pixels 0 to 43.
    const int size = juce::jmax (maxX - minX, maxY - minY) + 1;
    check (std::abs (size - 26) <= 2 && std::abs ((float) (minX + maxX) / 2.0f - 21.5f) <= 1.5f
               && std::abs ((float) (minY + maxY) / 2.0f - 21.5f) <= 1.5f,
           l + utf8 (": 로고 긴 쪽 26 (2배, 22 × 0.6) 가운데 (") + juce::String (size) + " @" + juce::String (minX) + "," + juce::String (minY) + ")");
}

void UiSelfTest::Sns::addStartSteps()
{
    t.addSection (utf8 ("SNS 링크"));
    // Profiles and settings are opened from home, so a room left over from an earlier group is
    // left first, and open toasts are waited out.
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("방 밖"), [this] { return t.homeShownOutsideRoom(); }, 6000);
    t.addToastClosedWait();

    step ([this] {
        const auto& me = core.appStore().state().me;
        userId = me.has_value() ? me->id : juce::String();
        // The hook holds the group by a shared pointer, because it stays set across steps. The
        // last sequence resets it, which ends both the redirection and that hold. The address is
        // kept with its query.
        urlOpenHook() = [s = shared_from_this()] (const juce::URL& url) { s->opened.add (url.toString (true)); };
        if (auto* fake = core.fakeServer())
        {
            fake->socialLinksEnabled = true;
            // Starts the account with no links, whatever it had before, so the row and save checks
            // can count from zero.
            fake->setSocialLinks (userId, {});
        }
        refreshMe();
    }, 0);
    wait (utf8 ("내 정보 social_links = []"), [this] { return meLinksEmpty(); }, 4000);
    step ([this] { openSettingsProfile(); }, 700);
}

void UiSelfTest::Sns::addEmptyEditorSteps()
{
    // The empty editor.
    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정 열림")))
            return;
        s->showPage (1);
        const auto pageRows = s->describeRows();
        int d = -1, e = -1;
        // Looks for the label with its separator, so a longer label that merely begins the same is
        // not taken for it. An index of -1 marks a missing row and fails the check below.
        for (int i = 0; i < pageRows.size(); ++i)
        {
            if (pageRows[i].startsWith (utf8 ("파트|")))
                d = i;
            if (pageRows[i].startsWith (utf8 ("SNS 링크|")))
                e = i;
        }
        check (d >= 0 && e == d + 1, utf8 ("파트 바로 아래 SNS 링크 줄: ") + pageRows.joinIntoString (" / "));
        check (description() == idleDescription, utf8 ("설명: ") + description());
        auto* ed = links();
        if (! expect (ed != nullptr, utf8 ("SNS 편집 칸")))
            return;
        auto& add = ed->getAddButton();
        check (ed->rowCount() == 0 && add.isShowing() && ! isInert (add) && add.getButtonText() == utf8 ("링크 추가"),
               utf8 ("처음: 줄 없음, [링크 추가] 켜짐"));
        const auto b = add.getBounds();
        check (b.getY() == 0 && b.getHeight() == 19, utf8 ("줄이 없으면 [링크 추가] 가 맨 위 (") + rect4 (b) + ")");
        // The button is as wide as its text, rounded up, plus 28 for the rest: a text of 50.3
        // gives 51 + 28 = 79.
        const int want = (int) std::ceil (theme::stringWidth (theme::font (400, 12.0f), utf8 ("링크 추가"))) + 28;
        check (b.getWidth() == want, utf8 ("[링크 추가] 폭 ") + juce::String (b.getWidth()));
    }, 300);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        // Noted before the click, so the next step can show that adding an empty row sends
        // nothing.
        snapshotSent();
        clickAdd();
    }, 300);
    step ([this] {
        auto* e = links();
        if (! expect (e != nullptr && e->rowCount() == 1, utf8 ("줄 하나")))
            return;
        auto* select = e->rowPlatformSelect (0);
        auto* input = e->rowHandleInput (0);
        auto* remove = e->rowRemoveButton (0);
        check (select->getSelectedId() == "instagram" && select->getText() == utf8 ("인스타그램"),
               utf8 ("새 줄 = 인스타그램 (") + select->getText() + ")");
        const juce::String prefix (textsOf (social::Platform::instagram).prefix);
        check (input->getPrefix() == prefix && input->getText().isEmpty(), utf8 ("칸 안 앞 주소 ") + prefix);
        // The typing in the next sequence relies on this: it clicks no field and goes to the one
        // in focus.
        check (input->getEditor().hasKeyboardFocus (true), utf8 ("새 줄 입력에 포커스"));
        check (sentCount() == sent, utf8 ("빈 줄은 보내지 않음"));
        const auto g = select->getBounds(), h = input->getBounds(), i = remove->getBounds();
        const int rowWidth = select->getParentComponent()->getWidth();
        // The list covers 0 to 168, the field starts 9 later at 177, and the remove button sits 9
        // after the field against the row's right edge. The button's middle at 12 meets the list's
        // middle at 16, so it lies 4 lower.
        check (g.getX() == 0 && g.getWidth() == 168 && g.getHeight() == 32 && h.getX() == 177 && h.getHeight() == 32 && i.getWidth() == 24
                   && i.getHeight() == 24 && i.getRight() == rowWidth && i.getX() == h.getRight() + 9 && i.getY() + 12 == g.getY() + 16,
               utf8 ("줄 배치 선택 ") + rect4 (g) + utf8 (" 입력 ") + rect4 (h) + utf8 (" × ") + rect4 (i));
        check (remove->getTitle() == utf8 ("링크 삭제") && input->getEditor().getTitle() == utf8 ("인스타그램 아이디"),
               utf8 ("접근성 이름 (× ") + quoted (remove->getTitle()) + ")");
        // The bounds above are relative to the row. They are moved into the editor's coordinates
        // before being compared with the add button, which is a child of the editor.
        const auto g0 = e->getLocalArea (select->getParentComponent(), g);
        const int d = e->getAddButton().getY() - g0.getBottom();
        check (d == 8, utf8 ("[링크 추가] 는 줄 아래 8 (") + juce::String (d) + ")");
        // In the doubled image the logo's place, 9 to 24 across, is columns 18 to 49 and rows 16
        // to 47. Columns 4 to 16 cover the margin before it, which must stay empty but for the
        // frame left of them.
        const auto image = snapshot (*select, select->getLocalBounds(), 2.0f);
        int logo = 0, left = 0;
        for (int y = 16; y <= 47 && y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (coloursNear (c, juce::Colours::white, 30))
                    continue;
                logo += x >= 18 && x <= 49 ? 1 : 0;
                left += x >= 4 && x <= 16 ? 1 : 0;
            }
        check (logo > 60 && left == 0, utf8 ("상자 안 로고 (왼쪽 9 · 16): 점 ") + juce::String (logo) + " / " + juce::String (left));
        int labelX = -1;
        for (auto* child : select->getChildren())
            if (dynamic_cast<juce::Label*> (child) != nullptr)
                labelX = child->getX();
        check (labelX == 33, utf8 ("상자 글자 x = 33 (") + juce::String (labelX) + ")");
    }, 0);
}

void UiSelfTest::Sns::addFirstLinkSteps()
{
    // The first link, saved with Enter.
    step ([this] { typeText (handleA); }, 100);
    step ([this] { press (juce::KeyPress::returnKey); }, 0);
    // The service stores the list before its answer arrives, so the next wait is needed as well:
    // the description and the store change with the answer, not with the stored value.
    wait (utf8 ("Enter → 서버에 저장"), serverIs ("instagram:" + handleA), 4000);
    wait (utf8 ("응답 → 저장 안내"), [this] { return settings() != nullptr && description().startsWith (utf8 ("저장했어요")); }, 4000);
    step ([this] {
        auto* e = links();
        if (! expect (settings() != nullptr && e != nullptr, utf8 ("설정")))
            return;
        check (description() == utf8 ("저장했어요 · 프로필에 최대 3개까지 보여요|grey"), utf8 ("저장 안내: ") + description());
        const auto& me = core.appStore().state().me;
        check (me.has_value() && me->socialLinks.has_value() && me->socialLinks->size() == 1, utf8 ("내 정보에 반영"));
        check (e->getLastSentSummary() == "instagram:" + handleA, utf8 ("보낸 목록 ") + e->getLastSentSummary());
    }, 0);
    // Enter on an unchanged list must not start a request. The count is noted right before the key
    // to show it.
    step ([this] {
        snapshotSent();
        press (juce::KeyPress::returnKey);
    }, 300);
    step ([this] {
        check (links() != nullptr && sentCount() == sent, utf8 ("같으면 보내지 않음"));
    }, 0);
    // Any edit after a save has to take the saved notice away again.
    step ([this] { typeText ("x"); }, 150);
    step ([this] {
        check (settings() != nullptr && description() == idleDescription, utf8 ("고치면 원래 설명"));
    }, 0);
    // Takes the extra letter back and presses Enter, so the list equals the stored one again
    // before the next sequence begins.
    step ([this] {
        press (juce::KeyPress::backspaceKey);
        press (juce::KeyPress::returnKey);
    }, 300);
}

void UiSelfTest::Sns::addPastedAddressSteps()
{
    // A second row from a pasted address, saved when the focus leaves it.
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        if (! expect (rows() == 2, utf8 ("줄 둘")))
            return;
        // A platform may be used by one row only. The new row takes the first free one, threads,
        // and each row dims the platform held by the other.
        check (rowText (0) == "instagram|" + handleA + "|threads" && rowText (1) == "threads||instagram",
               utf8 ("막힌 플랫폼: ") + rowTexts());
        checkDimmedAsShown (utf8 ("막힌 플랫폼"));
        setPlatform (1, "youtube");
    }, 200);
    step ([this] {
        if (! expect (rows() == 2, utf8 ("줄 둘")))
            return;
        const juce::String prefix (textsOf (social::Platform::youtube).prefix);
        check (field (1)->getPrefix() == prefix, utf8 ("유튜브 앞 주소 ") + prefix);
        // After the switch threads is free again and youtube is dimmed in the first row, so the
        // dimming has to follow every change of platform.
        check (rowText (0) == "instagram|" + handleA + "|youtube" && rowText (1) == "youtube||instagram",
               utf8 ("바꾼 뒤 막힌 플랫폼: ") + rowTexts());
        checkDimmedAsShown (utf8 ("바꾼 뒤 막힌 플랫폼"));
        focusRow (1);
    }, 200);
    step ([this] {
        // A whole address with the @, a further path part and a query. The field has to keep
        // nothing but the handle.
        if (links() != nullptr)
            paste (1, "https://www.youtube.com/@" + handleB + "/videos?si=x1");
    }, 200);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        check (fieldText (1) == handleB, utf8 ("주소 전체 → 아이디만: ") + fieldText (1));
        // Moving the focus to the window takes it away from the field, and that alone has to
        // trigger the save. No Enter is pressed here.
        settings()->grabKeyboardFocus();
    }, 0);
    wait (utf8 ("칸을 벗어나면 저장"), serverIs ("instagram:" + handleA + ",youtube:" + handleB), 4000);
}

void UiSelfTest::Sns::addFaultyHandleSteps()
{
    // A third row: faulty handles while typing and on Enter.
    step ([this] { clickAdd(); }, 300);
    // Hangul is not allowed in a handle, and such a character is reported while typing, without
    // waiting for Enter.
    step ([this] { typeText (utf8 ("한글")); }, 300);
    step ([this] {
        auto* e = links();
        if (! expect (e != nullptr && rows() == 3, utf8 ("줄 셋")))
            return;
        check (e->rowPlatformSelect (2)->getSelectedId() == "threads", utf8 ("셋째 줄 = 스레드"));
        check (hasError (2) && ! hasError (0) && ! hasError (1), utf8 ("셋째 줄 아래만 빨간 줄"));
        check (errorKind (2) == "chars" && message (2) == utf8 ("아이디에 쓸 수 없는 글자가 있어요"),
               utf8 ("오류 종류 chars, 문구 ") + quoted (message (2)));
        auto* input = field (2);
        const auto h = e->getLocalArea (input->getParentComponent(), input->getBounds());
        const auto er = e->rowErrorBounds (2);
        const float d = er.getY() - (float) h.getBottom();
        check (std::abs (d - 8.0f) <= 0.75f, utf8 ("빨간 글자는 줄 아래 8 (") + juce::String (d, 2) + ")");
        // The text bounds may begin up to 3 pixels inside the field because of the first glyph's
        // bearing. checkErrorInkLeft then looks at the drawn pixels more closely.
        check ((float) h.getX() <= er.getX() && er.getX() < (float) h.getX() + 3.0f,
               utf8 ("입력 칸 왼쪽에 맞춤 (") + juce::String (er.getX(), 1) + " / " + juce::String (h.getX()) + ")");
        // One pixel is added all round so that soft glyph edges are not cut off. More than 30
        // reddish pixels show that the text is painted and not just laid out.
        const auto red = snapshot (*e, er.getSmallestIntegerContainer().expanded (1), 2.0f);
        int n = 0;
        for (int y = 0; y < red.getHeight(); ++y)
            for (int x = 0; x < red.getWidth(); ++x)
                n += coloursNear (red.getPixelAt (x, y), palette::danger, 40) ? 1 : 0;
        check (n > 30, utf8 ("빨간 글자를 그림 (") + juce::String (n) + ")");
        checkErrorInkLeft (*e, er, h.getX());
        check (field (2)->hasError() && ! field (0)->hasError(), utf8 ("그 줄 입력 칸 테두리 빨강 (디자인 .in32.err)"));
        auto& add = e->getAddButton();
        // Three links are the limit, so with the third row the add button goes inert and the hint
        // appears beside it.
        check (isInert (add) && e->rowCount() >= 3, utf8 ("3개: [링크 추가] 흐림 + 안내"));
        check (add.getY() > (int) er.getBottom() + 4, utf8 ("[링크 추가] 는 빨간 줄 아래"));
        const auto hint = e->hintBounds();
        check (hint.getX() == add.getRight() + 9, utf8 ("안내는 버튼 오른쪽 9"));
        const auto grey = snapshot (*e, { hint.getX(), hint.getY(), 180, hint.getHeight() }, 1.0f);
        int g = 0;
        for (int y = 0; y < grey.getHeight(); ++y)
            for (int x = 0; x < grey.getWidth(); ++x)
            {
                const auto c = grey.getPixelAt (x, y);
                // Red and blue nearly equal means a neutral grey, so coloured ink does not count
                // as the hint.
                g += c.getAlpha() > 0 && c.getRed() < 220 && std::abs (c.getRed() - c.getBlue()) < 6 ? 1 : 0;
            }
        check (g > 20, utf8 ("안내 글자를 그림 (") + juce::String (g) + ")");
        checkHintInk (*e);
        captureEditorArea ("settings-rows");
        captureWindow ("settings");
    }, 300);
    // The click is sent to the inert button on purpose; the next step checks that the rows stay at
    // three.
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        check (rows() == 3, utf8 ("흐린 [링크 추가] 는 줄을 늘리지 않음"));
        sent = links() != nullptr ? sentCount() : 0;
        focusRow (2);
    }, 0);
    // One faulty row holds back the whole list, so neither the count nor the stored links may
    // change here.
    step ([this] { press (juce::KeyPress::returnKey); }, 400);
    step ([this] {
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",youtube:" + handleB,
               utf8 ("오류 줄은 보내지 않음 (") + serverText() + ")");
        check (hasError (2), utf8 ("오류 줄 그대로"));
        if (links() != nullptr)
            setRow (2, {}, true);
    }, 150);
    // The focus is still in the third field, so the new handle can be typed without another click.
    step ([this] {
        check (links() != nullptr && ! hasError (2), utf8 ("지우면 빨간 줄 없어짐"));
        typeText (handleC);
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("셋 저장 (차례 그대로)"), serverIs ("instagram:" + handleA + ",youtube:" + handleB + ",threads:" + handleC), 4000);
    step ([this] {
        if (! expect (rows() == 3, utf8 ("줄 셋")))
            return;
        selectAll (1);
        snapshotSent();
    }, 100);
    step ([this] { typeText ("ab"); }, 150);
    // Every longer handle passes through two characters, so a short one is not marked while
    // typing. Forbidden characters are, as the Hangul above showed.
    step ([this] { check (links() != nullptr && ! hasError (1), utf8 ("쓰는 중 짧은 아이디: 빨간 줄 없음")); }, 0);
    step ([this] { press (juce::KeyPress::returnKey); }, 400);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        // Enter ends the typing, and now "ab" breaks the rule of 3 to 30 characters.
        check (hasError (1) && errorKind (1) == "length" && message (1) == utf8 ("아이디는 3~30자로 넣어 주세요"),
               utf8 ("Enter: 짧은 아이디는 빨간 줄 (") + errorKind (1) + " " + quoted (message (1)) + ")");
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",youtube:" + handleB + ",threads:" + handleC,
               utf8 ("저장돼 있던 링크를 틀리게 고치면 보내지 않음, 서버 값 그대로 (") + serverText() + ")");
    }, 0);
    // The letter is added to "ab", and "abc" has just the 3 characters needed, so the same row is
    // accepted.
    step ([this] {
        typeText ("c");
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("고치면 다시 저장"), serverIs ("instagram:" + handleA + ",youtube:abc,threads:" + handleC), 4000);
    step ([this] {
        if (links() == nullptr)
            return;
        snapshotSent();
        // The handle stays and the rule changes: "minjun.plays" is fine on threads, but SoundCloud
        // allows no full stop, so changing the platform has to check the row again.
        setPlatform (2, "soundcloud");
    }, 300);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        check (hasError (2) && errorKind (2) == "chars" && sentCount() == sent
                   && serverText() == "instagram:" + handleA + ",youtube:abc,threads:" + handleC,
               utf8 ("사운드클라우드에 '.': 빨간 줄 (chars), 보내지 않음 (") + serverText() + ")");
        selectAll (2);
    }, 300);
    step ([this] {
        // Typed with capitals to show that the stored handle is lower case.
        typeText ("Seoyeon-Music");
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("사운드클라우드 소문자로 저장"), serverIs ("instagram:" + handleA + ",youtube:abc,soundcloud:" + handleS), 4000);
}

void UiSelfTest::Sns::addServerErrorSteps()
{
    // A field error from the service lands under the row its path names.
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
                // No value leaves the request to the fake's normal handling. Only the save is
                // answered here, and it never reaches the stored links.
                if (! isMePatch (request))
                    return std::nullopt;
                core::HttpResponse r;
                r.status = 400;
                // The path counts from zero, so index 2 means the third row. The service's
                // sentence differs from the editor's own, which lets a later check see which one
                // is shown.
                r.body = core::toJson (core::ApiError (core::ErrorCode::invalidRequest, utf8 ("사운드클라우드 프로필 주소는 …"),
                                                       "social_links[2].handle"));
                return r;
            };
        // The edit goes into the second row, so that the list differs and is sent, while the error
        // has to appear under the third row, which was not touched.
        caretToEnd (1);
    }, 100);
    step ([this] {
        typeText ("d");
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("서버 400 social_links[2].handle → 셋째 줄 아래 빨간 줄"), [this] { return links() != nullptr && hasError (2); }, 4000);
    step ([this] {
        check (links() != nullptr && ! hasError (0) && ! hasError (1) && serverText() == "instagram:" + handleA + ",youtube:abc,soundcloud:" + handleS,
               utf8 ("다른 줄은 그대로, 서버 값 그대로"));
        // The editor shows its own sentence for the kind of error, not the text the service sent.
        check (errorKind (2) == "chars" && message (2) == utf8 ("아이디에 쓸 수 없는 글자가 있어요"), utf8 ("서버 오류 종류 chars (") + errorKind (2) + ")");
        check (description() == idleDescription, utf8 ("설명은 그대로"));
        if (auto* fake = core.fakeServer())
            fake->respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
                if (! isMePatch (request))
                    return std::nullopt;
                // An empty response stands for a failed connection here, as the description
                // checked further down shows.
                return core::HttpResponse {};
            };
        caretToEnd (2);
    }, 0);
    // Appending a letter has to clear the error from the service, and it also makes the list worth
    // sending again.
    step ([this] { typeText ("x"); }, 150);
    step ([this] {
        check (links() != nullptr && ! hasError (2), utf8 ("고치면 서버 오류 줄 없어짐"));
        press (juce::KeyPress::returnKey);
    }, 0);
    // The wait includes the end of the save, so the red description belongs to the finished
    // attempt.
    wait (utf8 ("연결 실패 → 설명 줄 빨강"), [this] {
        return settings() != nullptr && links() != nullptr && ! saving() && description().endsWith ("|red");
    }, 4000);
    step ([this] {
        const core::ApiError network (core::ErrorCode::network);
        check (settings() != nullptr && description() == saveErrorText (network.code) + "|red", utf8 ("연결 실패 문구 (닉네임과 같다): ") + description());
        // The override goes before the retry, or the next save would fail in the same way.
        if (auto* fake = core.fakeServer())
            fake->respondOverride = nullptr;
        if (links() != nullptr)
        {
            // Both rows were altered to provoke the errors. They return to the intended handles,
            // and the notify flag makes this an edit that restores the normal description.
            setRow (1, handleB, true);
            setRow (2, handleS, true);
        }
    }, 150);
    step ([this] {
        check (settings() != nullptr && description() == idleDescription, utf8 ("고치면 원래 설명"));
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("다시 저장"), serverIs ("instagram:" + handleA + ",youtube:" + handleB + ",soundcloud:" + handleS), 4000);
}

void UiSelfTest::Sns::addPlatformListSteps()
{
    // The platform list, removing rows, dots and edges, old addresses.
    step ([this] {
        auto* e = links();
        if (e != nullptr && e->rowCount() > 2)
            e->rowPlatformSelect (2)->showPopup();
    }, 400);
    step ([this] {
        juce::Component* menu = nullptr;
        auto& desktop = juce::Desktop::getInstance();
        // Runs from the top window down and knows the popup by its class name, since JUCE keeps
        // that class private. The main window is passed over.
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            auto* c = desktop.getComponent (i);
            if (c != nullptr && c->isShowing() && c != topLevel() && className (*c).contains ("MenuWindow"))
            {
                menu = c;
                break;
            }
        }
        if (menu != nullptr)
        {
            const auto b = menu->getBounds();
            info (utf8 ("sns 펼친 목록 ") + rect4 (b));
            // The list's own width is 200; up to 12 more are allowed for what the popup window
            // adds around it.
            check (b.getWidth() >= 200 && b.getWidth() <= 212, utf8 ("펼친 목록 폭 200 (") + juce::String (b.getWidth()) + ")");
            captureSnsPng (snapshot (*menu, menu->getLocalBounds(), 2.0f), "dropdown");
        }
        else
            info (utf8 ("sns 펼친 목록 창을 찾지 못함 (그림 없음)"));
        // These checks need no popup window. If none was found, just the picture and the width
        // check are missing.
        if (auto* e = links())
        {
            check (e->rowCount() == 3 && rowText (2) == "soundcloud|" + handleS + "|instagram,youtube", utf8 ("목록의 흐린 항목: ") + rowTexts());
            checkDimmedAsShown (utf8 ("목록의 흐린 항목"));
            // The list is closed before the next step clicks a remove button that may lie beneath
            // it.
            if (e->rowCount() > 2)
                e->rowPlatformSelect (2)->hidePopup();
        }
    }, 300);
    // Removing a filled row saves at once, without Enter or a change of focus.
    step ([this] { clickRemove (1); }, 0);
    wait (utf8 ("× → 지우고 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS), 4000);
    step ([this] {
        auto* e = links();
        if (! expect (e != nullptr, utf8 ("SNS 편집 칸")))
            return;
        check (e->rowCount() == 2 && ! isInert (e->getAddButton()), utf8 ("둘: [링크 추가] 켜짐, 안내 없음"));
        check (rowText (0) == "instagram|" + handleA + "|soundcloud" && rowText (1) == "soundcloud|" + handleS + "|instagram",
               utf8 ("지운 뒤 막힌 플랫폼: ") + rowTexts());
        checkDimmedAsShown (utf8 ("지운 뒤 막힌 플랫폼"));
        auto* f0 = field (0);
        auto* f1 = field (1);
        // Each field sits in a row of its own, so both are moved into the editor's coordinates
        // before subtracting. A missing field gives -1 and fails the check.
        const int gap = f0 != nullptr && f1 != nullptr
                            ? e->getLocalArea (f1->getParentComponent(), f1->getBounds()).getY()
                                  - e->getLocalArea (f0->getParentComponent(), f0->getBounds()).getBottom()
                            : -1;
        check (gap == 8, utf8 ("줄 사이 8 (") + juce::String (gap) + ")");
    }, 0);
}

void UiSelfTest::Sns::addDotsAndEdgesSteps()
{
    // Turns "seoyeon.music" into "seoyeon..music": each character is allowed, but not two full
    // stops in a row.
    const auto handleA2 = handleA.replace (".", "..");
    step ([this, handleA2] {
        if (! expect (rows() == 2, utf8 ("줄 둘")))
            return;
        snapshotSent();
        focusRow (0);
        setRow (0, handleA2, true);
    }, 150);
    step ([this, handleA2] {
        check (hasError (0) && errorKind (0) == "dots" && message (0) == utf8 ("마침표는 처음과 끝, 연달아 쓸 수 없어요"),
               handleA2 + utf8 (": 쓰는 중에도 빨간 줄 (") + errorKind (0) + " " + quoted (message (0)) + ")");
        press (juce::KeyPress::returnKey);
    }, 400);
    step ([this] {
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS,
               utf8 ("마침표 오류: 보내지 않음 (") + serverText() + ")");
        setRow (0, handleA, true);
    }, 150);
    // With the old handle back the list equals the stored one, so Enter has to clear nothing more
    // and send nothing.
    step ([this] { press (juce::KeyPress::returnKey); }, 300);
    step ([this] {
        check (links() != nullptr && ! hasError (0) && sentCount() == sent, utf8 ("되돌리면 오류 없음, 같아서 보내지 않음"));
    }, 0);
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        if (rows() == 3)
            setPlatform (2, "youtube");
    }, 200);
    // A symbol at the start, "-seoyeon", breaks the rule for the ends of a handle although the
    // hyphen is allowed elsewhere.
    const auto edgeHandle = "-" + juce::String (k1);
    const juce::String legacyUrl ("https://www.youtube.com/c/SeoyeonMusic");
    step ([this, edgeHandle] {
        if (rows() != 3)
            return;
        focusRow (2);
        paste (2, edgeHandle);
    }, 200);
    step ([this, edgeHandle, legacyUrl] {
        if (! expect (rows() == 3, utf8 ("줄 셋")))
            return;
        check (hasError (2) && errorKind (2) == "edge" && message (2) == utf8 ("기호는 처음과 끝에 쓸 수 없어요"),
               utf8 ("유튜브 ") + edgeHandle + utf8 (": 빨간 줄 (") + errorKind (2) + " " + quoted (message (2)) + ")");
        // The field is emptied without notice, so the paste that follows is the one change the
        // editor reacts to.
        setRow (2, {}, false);
        paste (2, legacyUrl);
    }, 200);
    step ([this, legacyUrl] {
        if (! expect (rows() == 3, utf8 ("줄 셋")))
            return;
        // An address with /c/ carries a channel name and not a handle, so it stays in the field
        // whole and the error asks for the @ handle.
        check (fieldText (2) == legacyUrl, utf8 ("옛 주소는 아이디로 바꾸지 않음: ") + fieldText (2));
        check (hasError (2) && errorKind (2) == "youtubeLegacy" && message (2) == utf8 ("@로 시작하는 유튜브 핸들을 넣어 주세요"),
               utf8 ("옛 주소: 빨간 줄 (") + errorKind (2) + " " + quoted (message (2)) + ")");
        const float w = links()->rowErrorBounds (2).getWidth();
        check (w > 150.0f && w < 320.0f, utf8 ("옛 주소 문구 폭 ") + juce::String (w, 1));
        captureEditorArea ("settings-legacy");
        snapshotSent();
        selectAll (1);
    }, 150);
    // Repeats the last letter, giving "seoyeon-musicc". This handle breaks no rule, so if nothing
    // is sent the faulty third row is the reason.
    const auto handleS2 = handleS + handleS.getLastCharacters (1);
    step ([this, handleS2] { typeText (handleS2); }, 150);
    step ([this] { press (juce::KeyPress::returnKey); }, 400);
    step ([this] {
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS,
               utf8 ("틀린 줄이 있으면 다른 줄을 고쳐도 보내지 않음 (") + serverText() + ")");
        check (hasError (2) && ! hasError (1), utf8 ("틀린 줄 아래만 빨간 줄"));
        // Removing the faulty row has to save the rest, including the second row's edit that was
        // held back until now.
        clickRemove (2);
    }, 0);
    wait (utf8 ("틀린 줄을 × 로 지우면 나머지로 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS2), 4000);
    step ([this] {
        if (expect (rows() == 2, utf8 ("줄 둘")))
            selectAll (1);
    }, 150);
    step ([this] {
        typeText (handleS);
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("되돌려 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS), 4000);
    // The stored value appears before the answer, so this waits for the save itself to end before
    // the next row is added.
    wait (utf8 ("보내기 끝"), [this] { return links() != nullptr && ! saving(); }, 4000);
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        // The pasted address uses threads.net, while the field shows threads.com as its prefix. It
        // has to lead to the handle all the same.
        if (rows() == 3)
            paste (2, "https://www.threads.net/@" + handleC);
    }, 100);
    step ([this] {
        auto* e = links();
        check (rows() == 3 && e->rowPlatformSelect (2)->getSelectedId() == "threads" && fieldText (2) == handleC, utf8 ("스레드 주소 → 아이디"));
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("셋 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleC), 4000);
}

void UiSelfTest::Sns::addPendingSaveSteps()
{
    // A list changed while a save waits for its answer is sent after it, settings closed or not.
    step ([this] {
        // The answer to a save is held back 1.5 seconds, which leaves time to change the list
        // again. Other requests are not delayed.
        if (auto* fake = core.fakeServer())
            fake->extraDelay = [] (const core::HttpRequest& request) { return isMePatch (request) ? 1500 : 0; };
        if (rows() == 3)
            selectAll (2);
    }, 150);
    step ([this] {
        typeText (handleD);
        press (juce::KeyPress::returnKey);
    }, 0);
    // The service already holds the new handle while the client is still waiting, which shows that
    // the delay affects the answer and not the storing.
    step ([this] {
        check (links() != nullptr && saving() && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleD,
               utf8 ("첫 저장: 서버에 닿았고 응답을 기다리는 중 (") + serverText() + ")");
        if (rows() == 3)
            selectAll (2);
    }, 200);
    // A second change during the save. It must wait, so the next step still finds the first list
    // on the service.
    step ([this] {
        typeText (handleC);
        press (juce::KeyPress::returnKey);
    }, 0);
    step ([this] {
        check (links() != nullptr && saving() && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleD,
               utf8 ("되돌린 목록은 첫 저장이 끝난 뒤에 (") + serverText() + ")");
        // Closes the settings with one list on its way and another waiting. The waiting one must
        // not be lost together with the editor.
        escapeSettings();
    }, 100);
    wait (utf8 ("설정 닫힘 (보내는 중)"), [this] { return noSettings(); }, 4000);
    // The editor is gone by now, so the last list has to be sent without it. The end of the save
    // is part of the wait, so nothing is left running for later steps.
    wait (utf8 ("닫은 뒤에도 마지막 목록이 서버에"), [this] {
        return serverText() == "instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleC && ! saving();
    }, 6000);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->extraDelay = nullptr;
    }, 0);
    // Sent once more in case the window is open; with the settings closed it does nothing.
    step ([this] { escapeSettings(); }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return noSettings(); }, 4000);
}

void UiSelfTest::Sns::addProfileButtonSteps()
{
    // The link buttons on profiles.
    step ([this] { openProfile (friend1); }, 0);
    wait (utf8 ("이서연 프로필"), loaded (friend1), 4000);
    wait (utf8 ("프로필 창 열림 끝"), [this] { return profileAtRest(); }, 4000);
    step ([this] {
        checkProfile (utf8 ("이서연"), { "instagram:" + handleA, "youtube:" + handleB, "soundcloud:" + handleS });
        captureWindow ("profile-" + juce::String (k1));
    }, 300);
    // Only moves the pointer over the button. This hover is needed for the tooltip and for the
    // darker frame checked later.
    step ([this] {
        if (auto* m = profile(); m != nullptr && ! buttonsOf (*m).empty())
            t.sendMouse (t.toRootPoint (*buttonsOf (*m).front()), 0);
    }, 100);
    // If no tooltip appears within 3 seconds, the fallback notes it as information and shows the
    // tip directly, so that the picture still contains it.
    waitOr (utf8 ("마우스를 올리면 툴팁"), [this] {
        auto* m = profile();
        auto* tip = tooltipWindow();
        return m != nullptr && ! buttonsOf (*m).empty() && tip != nullptr && tip->isVisible()
               && tip->getTipFor (*buttonsOf (*m).front()) == utf8 ("인스타그램 · ") + handleA;
    }, 3000, [this] {
        info (utf8 ("sns 툴팁: 마우스를 올려도 툴팁 창이 뜨지 않아 그림은 displayTip 으로"));
        auto* m = profile();
        auto* tip = tooltipWindow();
        if (m != nullptr && ! buttonsOf (*m).empty() && tip != nullptr)
        {
            auto* b = buttonsOf (*m).front();
            tip->displayTip (b->localPointToGlobal (b->getLocalBounds().getCentre()), b->getTooltip());
        }
    });
    step ([this] {
        auto* m = profile();
        if (! expect (m != nullptr && ! buttonsOf (*m).empty(), utf8 ("링크 버튼")))
            return;
        auto* b = buttonsOf (*m).front();
        const auto face = snapshot (*b, b->getLocalBounds(), 2.0f);
        // The same pixel as in checkProfile, the top of the frame, which now has to be darker than
        // the resting colour.
        check (b->isOver() && coloursNear (face.getPixelAt (22, 0), juce::Colour (0xFFD5D5D5u), 6),
               utf8 ("호버 테두리 #D5D5D5 (") + hex (face.getPixelAt (22, 0)) + ")");
        if (auto* body = findOfType<ProfileModal::Body> (m))
            captureRegion (*body, body->getLocalBounds(), "profile-" + juce::String (k1) + "-hover");
    }, 0);
    step ([this] {
        // Cleared first, so that the addresses compared in the next step come from these clicks
        // alone.
        opened.clear();
        clickLinks (true);
    }, 300);
    step ([this] {
        const auto want = juce::StringArray { urlOf (social::Platform::instagram, handleA), urlOf (social::Platform::youtube, handleB),
                                              urlOf (social::Platform::soundcloud, handleS) }
                              .joinIntoString (" ");
        const auto got = opened.joinIntoString (" ");
        check (got == want, utf8 ("누르면 주소: ") + got);
        check (profile() != nullptr, utf8 ("눌러도 프로필 창은 그대로"));
    }, 0);
    step ([this] {
        // The tip lives in the main window and not in the profile, so it is hidden separately
        // before the profile closes.
        if (auto* tip = tooltipWindow())
            tip->hideTip();
        closeProfile();
    }, 400);

    step ([this] { openProfile (friend2); }, 0);
    wait (utf8 ("김민준 프로필"), loaded (friend2), 4000);
    wait (utf8 ("프로필 창 열림 끝"), [this] { return profileAtRest(); }, 4000);
    step ([this] {
        checkProfile (utf8 ("김민준"), { "threads:" + handleC });
        captureWindow ("profile-" + juce::String (k2));
    }, 300);
    step ([this] {
        opened.clear();
        clickLinks (false);
    }, 300);
    step ([this] {
        const auto got = opened.joinIntoString (" ");
        check (got == urlOf (social::Platform::threads, handleC), utf8 ("스레드 주소: ") + got);
        closeProfile();
    }, 400);

    step ([this] { openProfile (friend3); }, 0);
    wait (utf8 ("박도윤 프로필"), loaded (friend3), 4000);
    // No wait for the animation here: without links checkProfile returns after the row and button
    // checks and measures no pixels.
    step ([this] {
        checkProfile (utf8 ("박도윤 (링크 없음)"), {});
        closeProfile();
    }, 400);

    step ([this] { openProfile (userId); }, 0);
    // Written out instead of using loaded(): that would copy userId while the steps are being
    // queued, when it is still empty. Here it is read at each poll.
    wait (utf8 ("내 프로필"), [this] {
        auto* m = profile();
        return m != nullptr && m->isLoaded() && m->getUser().id == userId;
    }, 4000);
    wait (utf8 ("프로필 창 열림 끝"), [this] { return profileAtRest(); }, 4000);
    step ([this] {
        // The list the pending save left behind, in the order of the editor's rows.
        checkProfile (utf8 ("나"), { "instagram:" + handleA, "soundcloud:" + handleS, "threads:" + handleC });
        captureWindow ("profile-me");
        closeProfile();
    }, 400);
}

void UiSelfTest::Sns::addOldServerSteps()
{
    // A service that knows no social links.
    step ([this] { openSettingsProfile(); }, 700);
    step ([this] {
        if (auto* s = settings())
            s->showPage (1);
    }, 200);
    // Support is switched off while the settings are open, so the row has to vanish from a page
    // that is already showing.
    step ([this] { linksSupport (false); }, 0);
    wait (utf8 ("옛 서버: 내 정보에 social_links 없음"), [this] { return linksAbsent(); }, 4000);
    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        const auto pageRows = s->describeRows();
        bool row = false;
        for (const auto& text : pageRows)
            row = row || text.startsWith (utf8 ("SNS 링크|"));
        check (! row && links() == nullptr, utf8 ("옛 서버: SNS 링크 줄 없음 (") + pageRows.joinIntoString (" / ") + ")");
        captureWindow ("settings-oldserver");
    }, 300);
    step ([this] { linksSupport (true); }, 0);
    // The editor is built anew when the field returns, and its three rows come from the stored
    // links, which the switch did not touch.
    wait (utf8 ("다시 켜면 SNS 링크 줄"), [this] { return links() != nullptr && links()->rowCount() == 3; }, 4000);
    step ([this] {
        // With three rows each one dims the two platforms the others hold, listed in platform
        // order.
        check (rowTexts() == "instagram|" + handleA + "|threads,soundcloud / soundcloud|" + handleS + "|instagram,threads / threads|" + handleC + "|instagram,soundcloud",
               utf8 ("저장된 링크로 줄: ") + rowTexts());
        linksSupport (false);
    }, 0);
    wait (utf8 ("옛 서버 (다시)"), [this] { return linksAbsent(); }, 4000);
    step ([this] { escapeSettings(); }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return noSettings(); }, 4000);
    step ([this] { openProfile (friend1); }, 0);
    wait (utf8 ("이서연 프로필 (옛 서버)"), loaded (friend1), 4000);
    // This friend has links on the service, but with support off the profile comes without the
    // field, which must look the same as having none.
    step ([this] {
        auto* m = profile();
        check (m != nullptr && m->isLoaded() && ! m->getProfile()->socialLinks.has_value(), utf8 ("옛 서버: 프로필에 social_links 없음"));
        checkProfile (utf8 ("이서연 (옛 서버)"), {});
        closeProfile();
    }, 400);
    // Puts back what the group changed: support on, the account's links empty, and addresses
    // opening normally again. Clearing the hook also drops the reference to the group that it
    // held.
    step ([this] {
        if (auto* fake = core.fakeServer())
        {
            fake->socialLinksEnabled = true;
            fake->setSocialLinks (userId, {});
        }
        refreshMe();
        urlOpenHook() = nullptr;
    }, 0);
    wait (utf8 ("되돌림"), [this] { return meLinksEmpty(); }, 4000);
}

} // namespace ravu::ui
