#include "core/fake/FakeRavuServer.h"

#include "core/base/Json.h"
#include "core/base/Text.h"

namespace ravu::core
{

void FakeRavuServer::simulateRealtimeOutage (int seconds)
{
    outageUntil = scheduler.now() + static_cast<int64_t> (seconds) * 1000;
    if (socketOpen && sink != nullptr)
    {
        ++connectionGeneration;
        socketOpen = false;
        goOffline();
        sink->closed (0);
    }
}

void FakeRavuServer::closeRealtime (int closeCode)
{
    if (! socketOpen || sink == nullptr)
        return;

    ++connectionGeneration;
    socketOpen = false;
    if (closeCode == 4000)
        subscribedPublicRooms = false;
    else
        goOffline();
    sink->closed (closeCode);
}

void FakeRavuServer::simulateKick()
{
    auto* r = roomOf (socketUser);
    if (r == nullptr || r->host == socketUser)
        return;

    r->kicked.insert (socketUser);
    publish (socketUser, "room.kicked", jsonObject ({ { "room_id", r->id } }));
    removeMember (*r, socketUser);
    publishRoomUpdated (*r, true);
}

void FakeRavuServer::simulateHostClosesRoom()
{
    if (const auto* r = roomOf (socketUser); r != nullptr && r->host != socketUser)
        closeRoom (r->id, true);
}

void FakeRavuServer::setCurrentRoomCapacity (int capacity)
{
    if (auto* r = roomOf (socketUser))
    {
        r->capacity = capacity;
        publishRoomUpdated (*r, true);
    }
}

void FakeRavuServer::setBuildNumbers (int minBuild, int latestBuild)
{
    config.minBuild = minBuild;
    config.latestBuild = latestBuild;
    publish (socketUser, "config.updated", toJson (config));
}

void FakeRavuServer::addRoomPeer (const juce::String& userId, const juce::String& nickname, const juce::String& part,
                                  bool takeOverPlaceholderHost)
{
    auto* r = roomOf (socketUser);
    if (r == nullptr || userId == socketUser)
        return;

    auto& a = accounts[userId];
    if (a.id.isEmpty())
    {
        a.id = userId;
        a.username = "peer_" + text::toLowerAscii (userId.substring (2, 10));
        a.createdAt = scheduler.now();
        a.aooPassword = juce::Uuid().toString();
    }
    a.online = true;

    static const juce::StringArray parts { "vocal", "guitar", "bass", "drums", "keys", "other" };
    if (nickname.isNotEmpty())
        a.nickname = nickname;
    if (parts.contains (part))
        a.part = part;
    if (! a.nickname.has_value())
        a.nickname = text::utf8 ("멤버");
    if (! a.part.has_value())
        a.part = juce::String ("other");

    if (! isMember (*r, userId))
        r->members.push_back ({ userId, scheduler.now() });
    if (takeOverPlaceholderHost && r->host.startsWith ("u_remote_"))
        r->host = userId;

    publishRoomUpdated (*r, true);
}

void FakeRavuServer::removeRoomPeer (const juce::String& userId)
{
    auto* r = roomOf (userId);
    if (r == nullptr)
        return;

    removeMember (*r, userId);
    if (auto* a = account (userId))
        a->online = false;

    if (r->members.empty())
        closeRoom (r->id, false);
    else
        publishRoomUpdated (*r, true);
}

bool FakeRavuServer::isSeeded (const juce::String& userId) const
{
    const auto* a = account (userId);
    return a != nullptr && a->seeded;
}

void FakeRavuServer::setSocialLinks (const juce::String& userId, const std::vector<SocialLink>& links)
{
    if (auto* a = account (userId))
    {
        a->socialLinks = links;
        if (a->registered)
            persist();
    }
}

std::vector<SocialLink> FakeRavuServer::socialLinksOf (const juce::String& userId) const
{
    const auto* a = account (userId);
    return a != nullptr ? a->socialLinks : std::vector<SocialLink> {};
}

} // namespace ravu::core
