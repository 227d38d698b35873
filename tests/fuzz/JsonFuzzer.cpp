// Arbitrary bytes through the JSON reader and everything that reads its values: parseJson, then
// fromJson of each record type on the value, on each element of an array and on each member of
// an object, where nested records sit; a record that reads writes JSON that reads again. The
// exact form (the update manifest's) accepts no more than parseJson, and the same value; the
// manifest's envelope and payload rules read it.
#include "core/base/Json.h"
#include "core/model/Block.h"
#include "core/model/ChatMessage.h"
#include "core/model/Config.h"
#include "core/model/Friend.h"
#include "core/model/HomeSnapshot.h"
#include "core/model/Invite.h"
#include "core/model/JoinRequest.h"
#include "core/model/Me.h"
#include "core/model/Review.h"
#include "core/model/Room.h"
#include "core/model/RoomCreate.h"
#include "core/model/RoomDetail.h"
#include "core/model/RoomPatch.h"
#include "core/model/SanctionItem.h"
#include "core/model/ServerNotification.h"
#include "core/model/SocialLink.h"
#include "core/model/UserProfile.h"
#include "core/model/UserPublic.h"

#include "update/Manifest.h"

#include "fuzz/FuzzInput.h"

#include <cstdlib>
#include <cstring>

namespace
{
using namespace ravu::core;

using Records = ravu::fuzz::RecordTypes<Block, ChatMessage, Config, FriendRequest, Friend, HomeSnapshot, Invite,
                                        JoinRequest, PrivacySettings, Suspension, Me, MePatch, Review, ReviewState,
                                        ReviewItemCount, ReviewSummary, RoomRef, RoomBrief, RoomMember, Room, RoomCreate,
                                        RoomConnection, RoomDetail, RoomPatch, SanctionItem, ServerNotification,
                                        SocialLink, ReportState, UserProfile, RecentMember, UserPublic>;

void readEveryRecord (const juce::var& value)
{
    Records::forEach ([&] (auto record) {
        if (! fromJson (value, record))
            return;
        if constexpr (requires { toJson (record); })
        {
            decltype (record) again {};
            if (! fromJson (toJson (record), again))
                std::abort();
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::var value;
    const bool read = parseJson (data, size, value).wasOk();
    const auto text = ravu::fuzz::utf8Text ({ reinterpret_cast<const char*> (data), size });
    if (text && std::memchr (data, 0, size) == nullptr) // a juce::String ends at a zero byte
    {
        juce::var fromText;
        if (parseJson (*text, fromText).wasOk() != read)
            std::abort();
    }

    juce::var exact;
    if (parseExactJson (data, size, exact).wasOk())
    {
        if (! read || juce::JSON::toString (exact, true) != juce::JSON::toString (value, true))
            std::abort();

        static const auto expected = ravu::update::expectationFor ("linux", "stable");
        ravu::update::Manifest manifest;
        juce::String reason;
        // A payload that passes says what was asked for; with no trusted key no envelope passes.
        if (ravu::update::parsePayload (exact, expected, manifest).isEmpty()
            && (manifest.product != expected.product || manifest.channel != expected.channel
                || manifest.platform != expected.platform || manifest.build < 1))
            std::abort();
        if (ravu::update::verifyEnvelope (data, size, expected, {}, {}, manifest, reason) || reason.isEmpty())
            std::abort();
    }
    if (! read)
        return 0;

    readEveryRecord (value);
    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            readEveryRecord (element);
    if (auto* object = value.getDynamicObject())
        for (const auto& member : object->getProperties())
            readEveryRecord (member.value);
    return 0;
}
