/*
 * Queues steps that open the profile dialog for one user per case and compare the visible footer
 * buttons with an expected list of roles. A case pairs a rule, which picks the user from the app
 * store only when the case runs, with that list; addCase turns the pair into opening, waiting for
 * the profile, checking and pressing Escape. The first cases run outside any room and the later
 * ones after a room is entered, so the same rule can expect different buttons. A case whose rule
 * finds nobody is reported as information and does not fail.
 */
#include "ui/selftest/ProfileFooterTests.h"

#include "core/base/Text.h"
#include "ui/modals/ProfileModal.h"

#include <optional>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
using Rule = std::function<std::optional<core::UserPublic>()>;
} // namespace

// The queued steps capture this as a raw pointer, so the group object has to stay alive until the
// last of them has run.
void ProfileFooterTests::build (UiSelfTest& t) { std::make_shared<ProfileFooterTests> (t)->addSteps(); }

void ProfileFooterTests::addSteps()
{
    // Looks the dialog up afresh on every call, since it comes and goes between steps: first in
    // the lobby, then in the jam screen if that is showing, null when neither holds a profile.
    const auto profileModal = [this]() -> ProfileModal* {
        if (auto* h = home())
            if (auto* m = UiSelfTest::findOfType<ProfileModal> (h->openModal()))
                return m;
        auto* j = jam();
        return j != nullptr && j->isShowing() ? UiSelfTest::findOfType<ProfileModal> (j->openModal()) : nullptr;
    };
    // False as soon as either side has no room, so outside a room it is false for every friend.
    const auto sameRoom = [this] (const core::Friend& f) {
        const auto& room = core.appStore().state().currentRoom;
        return room.has_value() && f.room.has_value() && f.room->id == room->id;
    };
    // Returns a rule instead of a user, so the friends are read after the steps before it have
    // changed the room. The first match in list order wins. Outside a room, "in_room" with false
    // matches any friend who is in a room.
    const auto friendWith = [this, sameRoom] (const juce::String& status, bool inSameRoom) -> Rule {
        return [this, sameRoom, status, inSameRoom]() -> std::optional<core::UserPublic> {
            for (auto& f : core.appStore().state().friends)
                if (f.status == status && sameRoom (f) == inSameRoom)
                    return f.user;
            return std::nullopt;
        };
    };
    // A stranger is a member of a public room who is neither the user nor a friend; the user's own
    // id has to be skipped because findFriend() is only asked about others.
    const Rule notFriend = [this]() -> std::optional<core::UserPublic> {
        const auto& state = core.appStore().state();
        const auto me = state.me.has_value() ? state.me->id : juce::String();
        for (auto& room : state.publicRooms)
            for (auto& m : room.members)
                if (m.user.id != me && core.appStore().findFriend (m.user.id) == nullptr)
                    return m.user;
        return std::nullopt;
    };
    const Rule requestSender = [this]() -> std::optional<core::UserPublic> {
        const auto& requests = core.appStore().state().friendRequests;
        return requests.empty() ? std::nullopt : std::optional<core::UserPublic> (requests.front().from);
    };

    // Which footer buttons a case shows, by the button's role: the texts some of them show
    // follow the room's state ("참여", "요청"), the role does not.
    const auto addCase = [this, profileModal] (const juce::String& label, Rule rule, const juce::String& expectedRoles) {
        // Shared by the steps of this case, which run after addCase has returned: the first fills
        // it and the later ones read it.
        auto user = std::make_shared<std::optional<core::UserPublic>>();
        step ([this, user, rule] {
            *user = rule();
            if (! user->has_value())
                return;
            if (auto* j = jam(); j != nullptr && j->isShowing())
                j->showProfileFor (**user);
            else if (auto* h = home())
                h->showProfile (**user);
        }, 0);
        // An empty user ends the wait at once, so a case the data lacks does not run into the
        // timeout and count as a failure.
        waitOr (label + utf8 (": 프로필"), [user, profileModal] {
            auto* m = profileModal();
            return ! user->has_value() || (m != nullptr && m->isLoaded());
        }, 4000, [this, label] { check (false, label + utf8 (": 프로필을 받지 못함")); });
        step ([this, user, profileModal, label, expectedRoles] {
            auto* m = profileModal();
            if (! user->has_value())
            {
                info ("profilefooter " + label + utf8 (": 이 경우가 없음 (가짜 서버)"));
                return;
            }
            // The wait before this step has already recorded the failure, so it is not counted
            // twice.
            if (m == nullptr || ! m->isLoaded())
                return;
            juce::StringArray shown, roles;
            // The order here is the order of the joined roles, so expected lists must follow it: a
            // received request gives "decline,accept", never "accept,decline".
            const std::pair<juce::Button*, const char*> buttons[] = { { &m->requestButton, "request" }, { &m->joinButton, "join" },
                                                                      { &m->declineButton, "decline" }, { &m->acceptButton, "accept" },
                                                                      { &m->inviteButton, "invite" } };
            for (const auto& [b, role] : buttons)
                if (b->isVisible())
                {
                    shown.add (b->getButtonText());
                    roles.add (role);
                }
            const bool footer = m->footer.isVisible();
            const auto& profile = *m->getProfile();
            info ("profilefooter " + label + ": relation " + profile.relation + " status " + profile.status.value_or ("-") + " buttons ["
                  + shown.joinIntoString (", ") + "] footer " + (footer ? "1" : "0"));
            // Compares both directions: a footer without buttons fails just as buttons without a
            // footer do.
            check (footer == (shown.size() > 0), label + utf8 (": 아래 줄 ") + utf8 (footer ? "있음" : "없음") + utf8 (" / 버튼 ")
                                                     + juce::String (shown.size()) + utf8 ("개"));
            check (roles.joinIntoString (",") == expectedRoles, label + utf8 (": 버튼 [") + roles.joinIntoString (",") + utf8 ("] (기대 [")
                                                                    + expectedRoles + "])");
        }, 300);
        // The dialog has to be gone before the next case, because profileModal() takes whichever
        // profile is open and a loaded old one would satisfy the next wait.
        step ([this] {
            if (auto* e = t.editor())
                e->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }, 400);
    };

    addSection (utf8 ("프로필 아래 줄"));
    step ([this] {
        t.leaveAnyRoom();
    }, 0);
    wait (utf8 ("공개 방"), [this] { return ! inRoom() && home() != nullptr && home()->isShowing(); }, 6000);
    t.addToastClosedWait();

    addCase (utf8 ("친구 아님"), notFriend, "request");
    addCase (utf8 ("요청 받음"), requestSender, "decline,accept");
    addCase (utf8 ("접속 중 (나는 방 없음)"), friendWith ("online", false), "");
    addCase (utf8 ("합주 중 (다른 방, 나는 방 없음)"), friendWith ("in_room", false), "join");
    addCase (utf8 ("오프라인"), friendWith ("offline", false), "");

    t.addEnterRoomSteps (false);
    t.addToastClosedWait();

    // The rule is the one used outside the room, where it expected no button; only the user's own
    // room makes "invite" appear.
    addCase (utf8 ("접속 중 (나는 방 있음)"), friendWith ("online", false), "invite");
    addCase (utf8 ("합주 중 (다른 방)"), friendWith ("in_room", false), "join");
    addCase (utf8 ("합주 중 (같은 방)"), friendWith ("in_room", true), "");
    addCase (utf8 ("오프라인 (나는 방 있음)"), friendWith ("offline", false), "");
}

} // namespace ravu::ui
