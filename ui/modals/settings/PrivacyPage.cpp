/*
 * Shows two policy choices and the list of blocked users, and sends each change to the account
 * service. The choices mirror the signed-in user held in the app store: they are filled from it on
 * opening, whenever the store reports a change to it, and again when the service refuses a change.
 * The blocked users are not read from the store but fetched on opening and after every answered
 * unblock, so the service's answer decides what is listed. BlockList keeps no data of its own: it
 * paints the page's vector and holds one button per entry, so the two have to be renewed together.
 */
#include "ui/modals/settings/PrivacyPage.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/settings/PageParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui::settings
{
using namespace theme;

namespace
{
using core::text::utf8;

/** Who may send friend requests and room invites, and the blocked users with their unblock. */
class PrivacyPage : public Page, private core::AppStore::Listener
{
public:
    PrivacyPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
    {
        friendChoice.setOptions ({ "everyone", "none" }, { utf8 ("모두"), utf8 ("받지 않음") });
        inviteChoice.setOptions ({ "friends", "none" }, { utf8 ("친구만"), utf8 ("받지 않음") });
        attachRow (*this, friendRow, &friendChoice, friendChoice.preferredWidth(), 19);
        attachRow (*this, inviteRow, &inviteChoice, inviteChoice.preferredWidth(), 19);
        attachRow (*this, blockRow, nullptr, 0, 19);
        // The height follows the list: 17 pixels for the single line shown when nobody is blocked,
        // otherwise 38 per user, so three blocked users take 114.
        blockRow.setSub (list, [this] (int) { return blocks.empty() ? 17 : 38 * (int) blocks.size(); });
        list.setVisible (true);
        core.appStore().addListener (this);
        // The saved values go in before the handlers are set, so that filling the choices on
        // opening cannot send a policy to the service.
        showPolicies();

        friendChoice.onChange = [this] { setPolicy (true, friendChoice.getSelectedId()); };
        inviteChoice.onChange = [this] { setPolicy (false, inviteChoice.getSelectedId()); };
        loadBlocks();
    }

    ~PrivacyPage() override { core.appStore().removeListener (this); }

    void loadBlocks()
    {
        auto* account = core.accountService();
        if (account == nullptr)
            return;
        // The answer may come after the page has closed; the safe pointer is null by then and the
        // answer is dropped.
        juce::Component::SafePointer<PrivacyPage> self (this);
        account->loadBlocks ([self] (core::Result<std::vector<core::Block>> result) {
            if (self == nullptr)
                return;
            if (! result.ok())
            {
                // The list from the last successful load stays on screen when a reload fails.
                self->owner.showToast (errorText (result.error), {}, 4000);
                return;
            }
            // The order matters: the buttons are built from the new vector, and the page is laid
            // out last because the list's height depends on the number of entries.
            self->blocks = std::move (*result.value);
            self->list.rebuildButtons();
            self->owner.layoutPage();
        });
    }

private:
    /** The blocked users, one 38-pixel band each with its unblock chip. */
    struct BlockList : juce::Component
    {
        explicit BlockList (PrivacyPage& o) : owner (o) {}

        // Makes a fresh button for each entry, in the vector's order, so that button i belongs to
        // the user painted in band i. Call it whenever the page's vector has been replaced.
        void rebuildButtons()
        {
            buttons.clear();
            for (const auto& block : owner.blocks)
            {
                auto* button = buttons.add (new Button (ButtonVariant::chip, utf8 ("해제")));
                // The handler holds a copy of the id, not a reference to the entry, because the
                // next load replaces the whole vector.
                const auto id = block.user.id;
                button->onPress = [this, id] { owner.unblock (id); };
                addAndMakeVisible (button);
            }
            // New buttons have no bounds yet, and the list's own size may not change (one user
            // replaced by another), so the layout is asked for here.
            resized();
            repaint();
        }

        void paint (juce::Graphics& g) override
        {
            const int w = getWidth();
            if (owner.blocks.empty())
            {
                g.setColour (palette::inkTertiary);
                g.setFont (font (400, 13.0f));
                g.drawText (utf8 ("차단한 사람이 없어요"), getLocalBounds(), juce::Justification::centredLeft, true);
                return;
            }
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
            for (int i = 0; i < (int) owner.blocks.size(); ++i)
            {
                const auto& user = owner.blocks[(size_t) i].user;
                const int y = 38 * i;
                // The outer frame already closes the first band at the top, so dividers start with
                // the second.
                if (i > 0)
                {
                    g.setColour (palette::line);
                    g.fillRect (1, y, w - 2, 1);
                }
                const auto name = core::displayName (user);
                const auto nameFont = font (600, 13.0f);
                const int nw = (int) std::ceil (stringWidth (nameFont, name));
                g.setColour (palette::ink);
                g.setFont (nameFont);
                g.drawText (name, 12, y, nw + 2, 38, juce::Justification::centredLeft, false);
                // The handle starts 23 pixels after the measured name and stops 99 short of the
                // right edge, which leaves room for the button. At width 400 with a name of 60 it
                // runs from 83 to 301; a name too long for that gives it width 0 rather than a
                // negative one.
                drawTextEllipsized (g, "@" + user.username, font (400, 12.0f), palette::inkTertiary,
                                    juce::Rectangle<int> (nw + 23, y, juce::jmax (0, w - nw - 122), 38).toFloat(),
                                    juce::Justification::centredLeft);
            }
        }

        void resized() override
        {
            for (int i = 0; i < buttons.size(); ++i)
            {
                const int bw = buttons[i]->preferredWidth();
                // Must use the same 38-pixel step as the painting: the 19-pixel button sits 9
                // below the top of its band and 12 from the right edge.
                buttons[i]->setBounds (getWidth() - bw - 12, 38 * i + 9, bw, 19);
            }
        }

        PrivacyPage& owner;
        juce::OwnedArray<Button> buttons;
    };

    void unblock (const juce::String& userId)
    {
        auto* account = core.accountService();
        if (account == nullptr)
            return;
        juce::Component::SafePointer<PrivacyPage> self (this);
        account->unblock (userId, [self] (core::Result<core::Done> result) {
            if (self == nullptr)
                return;
            if (! result.ok())
                self->owner.showToast (errorText (result.error), {}, 4000);
            // Reloads after a failure too, so the list shows what the service holds and not what
            // the press was meant to do.
            self->loadBlocks();
        });
    }

    void setPolicy (bool friendRequests, const juce::String& value)
    {
        auto* account = core.accountService();
        if (account == nullptr)
            return;
        juce::Component::SafePointer<PrivacyPage> self (this);
        // A refused change is said and the choice put back: left showing, it would read as saved.
        auto done = [self] (core::Result<core::Me> result) {
            if (self == nullptr || result.ok())
                return;
            self->owner.showToast (errorText (result.error), {}, 4000);
            self->showPolicies();
        };
        if (friendRequests)
            account->setFriendRequestPolicy (value, done);
        else
            account->setRoomInvitePolicy (value, done);
    }

    // Copies the store's values into both choices. The handlers are moved out meanwhile and put
    // back afterwards, so setting a value here can never reach setPolicy and send the same value
    // back to the service. Without a signed-in user the choices stay as they are.
    void showPolicies()
    {
        const auto& me = core.appStore().state().me;
        if (! me.has_value())
            return;
        auto friendChange = std::move (friendChoice.onChange);
        auto inviteChange = std::move (inviteChoice.onChange);
        friendChoice.setSelectedId (me->settings.friendRequests);
        inviteChoice.setSelectedId (me->settings.roomInvites);
        friendChoice.onChange = std::move (friendChange);
        inviteChoice.onChange = std::move (inviteChange);
    }

    void storeChanged (core::AppStore::Change change) override
    {
        if (change == core::AppStore::Change::me)
            showPolicies();
    }

    core::RavuCore& core;
    std::vector<core::Block> blocks;
    Row friendRow { utf8 ("친구 요청 받기"), {} }, inviteRow { utf8 ("방 초대 받기"), {} };
    Row blockRow { utf8 ("차단 목록"), utf8 ("차단한 사람이 방장인 방은 내 목록에서, 내가 방장인 방은 그 사람 목록에서 "
                                           "보이지 않아요. 서로 친구 요청도 보낼 수 없어요.") };
    Choice friendChoice { 0, false }, inviteChoice { 0, false };
    BlockList list { *this };
};
} // namespace

std::unique_ptr<SettingsModal::Page> makePrivacyPage (SettingsModal& owner)
{
    return std::make_unique<PrivacyPage> (owner, owner.core);
}

} // namespace ravu::ui::settings
