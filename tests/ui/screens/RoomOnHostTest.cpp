#include "app/UiHost.h"

#include "ui/modals/JoinRequestList.h"
#include "ui/modals/ManageMemberModal.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/screens/ChatPanel.h"
#include "ui/screens/MemberRow.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

juce::String u (const char* text) { return juce::String::fromUTF8 (text); }

/** The user hosts a public room that asks for approval; a requester of the fake is let in. */
struct HostedRoom : ::testing::Test
{
    HostedRoom()
    {
        core::RoomCreate create;
        create.type = "public";
        create.entryMode = "approval";
        create.title = u ("저녁 합주");
        create.capacity = 4;
        bool answered = false;
        host.core().homeController()->createRoom (create, [&] (core::Result<core::RoomDetail>) { answered = true; });
        inRoom = host.ready() && host.settle ([&] { return answered && store().currentRoom.has_value(); })
              && host.core().jamSession() != nullptr;
    }

    const core::AppStore::State& store() { return host.core().appStore().state(); }
    core::ChatChannel& chat() { return host.core().jamSession()->chat(); }

    /** A join request arrives and the host accepts it from the list; true once the member is in. */
    bool admitRequester (JoinRequestList& list)
    {
        host.fake().simulateJoinRequest();
        if (! host.settle ([&] { return list.getRows().size() == 1; }))
            return false;
        list.getRows()[0]->acceptButton.triggerClick();
        return host.settle ([&] { return store().currentRoom->memberCount == 2 && list.getRows().isEmpty(); });
    }

    juce::String otherMemberId()
    {
        for (const auto& m : store().currentRoom->members)
            if (m.user.id != store().me->id)
                return m.user.id;
        return {};
    }

    test::UiHost host;
    bool inRoom = false;
};

TEST_F (HostedRoom, AJoinRequestIsAcceptedFromTheList)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    int layouts = 0;
    list.onLayoutChanged = [&] { ++layouts; };
    ASSERT_TRUE (host.show (list, 360, 200));
    EXPECT_EQ (list.preferredHeight(), 91);

    host.fake().simulateJoinRequest();
    ASSERT_TRUE (host.settle ([&] { return list.getRows().size() == 1; }));
    EXPECT_EQ (list.preferredHeight(), 94);
    EXPECT_GT (layouts, 0);
    EXPECT_TRUE (list.getRows()[0]->acceptButton.isEnabled());
    list.getRows()[0]->acceptButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return store().currentRoom->memberCount == 2 && list.getRows().isEmpty(); }));
    EXPECT_TRUE (store().joinRequests.empty());
}

TEST_F (HostedRoom, ChatMessagesGoOutAndArrive)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));

    ChatPanel panel (chat(), [] (const juce::String& id) { return id; });
    ASSERT_TRUE (host.show (panel, 340, 520));
    panel.input.setText (u ("안녕하세요 https://example.com/a 🎸"), true);
    panel.sendChat();
    ASSERT_TRUE (host.settle ([&] {
        const auto& e = chat().entries;
        return std::any_of (e.begin(), e.end(), [] (const auto& x) { return x.kind == core::ChatChannel::Own && x.state == core::ChatChannel::Sent; });
    }));

    host.fake().simulateIncomingChat (1);
    ASSERT_TRUE (host.settle ([&] {
        const auto& items = panel.view.getItems();
        return std::any_of (items.begin(), items.end(), [] (const auto& i) { return i.entry.kind == core::ChatChannel::Other; });
    }));
    EXPECT_TRUE (panel.isStuckToBottom());
}

TEST_F (HostedRoom, TheHostRoleGoesOverOnTheSecondPress)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    const auto other = otherMemberId();
    ASSERT_TRUE (other.isNotEmpty());

    core::JamSession::Member member;
    for (const auto& m : host.core().jamSession()->members())
        if (m.userId == other)
            member = m;
    ASSERT_EQ (member.userId, other);

    ManageMemberModal modal (host.core(), member);
    int closes = 0;
    modal.onClose = [&] { ++closes; };
    ASSERT_TRUE (host.show (modal, 480, 360));

    modal.transferButton.triggerClick();
    host.settle ([] { return false; }, 300);
    EXPECT_TRUE (modal.transferButton.isArmed());
    EXPECT_EQ (store().currentRoom->hostId, store().me->id);
    EXPECT_EQ (closes, 0);

    modal.transferButton.triggerClick();
    ASSERT_TRUE (host.settle ([&] { return store().currentRoom->hostId == other && closes == 1; }));
}

TEST_F (HostedRoom, PicturesOfTheChatTheMemberRowsAndTheSettings)
{
    ASSERT_TRUE (inRoom);
    JoinRequestList list (host.core());
    ASSERT_TRUE (admitRequester (list));
    host.fake().simulateIncomingChat (1);

    // One message fails on the service's side, so it shows its resend link.
    host.fake().respondOverride = [] (const core::HttpRequest& request) -> std::optional<core::HttpResponse> {
        if (request.method == "POST" && request.path.contains ("/chat") && request.body["text"].toString().contains ("fails"))
        {
            core::HttpResponse answer;
            answer.status = 500;
            answer.body = juce::JSON::parse (R"({"error":{"code":"internal","message":"x"}})");
            return answer;
        }
        return std::nullopt;
    };
    ChatPanel panel (chat(), [] (const juce::String& id) { return id; });
    ASSERT_TRUE (host.show (panel, 340, 560));
    for (const char* text : { "링크: www.example.com/합주 그리고 https://example.org/x(1) 👍🇰🇷", "this one fails 😅" })
    {
        panel.input.setText (u (text), true);
        panel.sendChat();
    }
    ASSERT_TRUE (host.settle ([&] {
        const auto& e = chat().entries;
        const auto failed = std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.state == core::ChatChannel::Failed; });
        const auto sent = std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.state == core::ChatChannel::Sent; });
        const auto others = std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.kind == core::ChatChannel::Other; });
        return failed == 1 && sent == 1 && others == 1;
    }));
    host.fake().respondOverride = nullptr;
    // The history page's times and the join notice's clock vary with the run: picture the messages only.
    panel.updateChatLayout();
    test::expectMatchesPicture (host.picture(), "ui/screens/references/chat");

    MemberList members (host.core());
    members.setMembers (host.core().jamSession()->members());
    ASSERT_TRUE (host.show (members, 560, 59 * 2));
    members.setMembers (host.core().jamSession()->members());
    ASSERT_TRUE (host.settle());
    ASSERT_EQ (members.getRows().size(), 2);
    EXPECT_FALSE (members.getRows()[0]->manageButton.isVisible() && members.getRows()[0]->getMember().isMe);
    test::expectMatchesPicture (host.picture(), "ui/screens/references/member-rows");

    RoomSettingsModal settings (host.core());
    EXPECT_FALSE (settings.hasChanges());
    ASSERT_TRUE (host.show (settings, 520, 720));
    ASSERT_TRUE (host.settle());
    test::expectMatchesPicture (host.picture(), "ui/modals/references/room-settings");
}

} // namespace
} // namespace ravu::ui
