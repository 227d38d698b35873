/*
 * Holds the order of the friend list and the filters that drop records from lists. The order
 * compares presence, last-seen time, name and id in turn, and goes on to the next only on a tie.
 * The filters share one erase helper and differ only in their match.
 */
#include "core/model/RecordLists.h"

#include "core/model/DisplayName.h"
#include "core/base/IsoTime.h"
#include "core/base/Text.h"

#include <algorithm>

namespace ravu::core
{

namespace
{

int presenceRank (const Friend& f)
{
    if (f.status == "in_room")
        return 0;
    // Any status other than the two known texts ranks with "offline".
    return f.status == "online" ? 1 : 2;
}

int64_t lastSeen (const Friend& f)
{
    // A missing time counts as 0 and so sorts after every later time.
    return f.lastSeenAt.has_value() ? parseIsoTime (*f.lastSeenAt) : 0;
}

template <typename Record, typename Match>
void eraseMatching (std::vector<Record>& records, Match match)
{
    records.erase (std::remove_if (records.begin(), records.end(), match), records.end());
}

} // namespace

bool friendOrderLess (const Friend& a, const Friend& b)
{
    if (const int ra = presenceRank (a), rb = presenceRank (b); ra != rb)
        return ra < rb;

    // Both ranks are equal here, so testing a is enough. Two online friends skip this step and go
    // by name, whatever their last-seen times.
    if (presenceRank (a) == 2)
        if (const auto ta = lastSeen (a), tb = lastSeen (b); ta != tb)
            return ta > tb;

    if (const int byName = text::compareNaturalIgnoringCase (displayName (a.user), displayName (b.user)); byName != 0)
        return byName < 0;

    // Settles equal names, so that the order of two different users does not depend on the order
    // they arrived in.
    return a.user.id.compare (b.user.id) < 0;
}

void sortFriends (std::vector<Friend>& friends)
{
    std::stable_sort (friends.begin(), friends.end(), friendOrderLess);
}

void removeFriend (std::vector<Friend>& friends, const juce::String& userId)
{
    eraseMatching (friends, [&] (const Friend& f) { return f.user.id == userId; });
}

void removeEmptyRooms (std::vector<Room>& rooms)
{
    // A count below zero is treated as empty too.
    eraseMatching (rooms, [] (const Room& r) { return r.memberCount <= 0; });
}

void removeRoom (std::vector<Room>& rooms, const juce::String& roomId)
{
    eraseMatching (rooms, [&] (const Room& r) { return r.id == roomId; });
}

void removeSanction (std::vector<SanctionItem>& sanctions, const juce::String& sanctionId)
{
    eraseMatching (sanctions, [&] (const SanctionItem& s) { return s.id == sanctionId; });
}

void removeUnknownSanctionKinds (std::vector<SanctionItem>& sanctions)
{
    eraseMatching (sanctions, [] (const SanctionItem& s) {
        return s.kind != "warning" && s.kind != "suspension" && s.kind != "photo_removal";
    });
}

} // namespace ravu::core
