#pragma once

#include "core/model/Friend.h"
#include "core/model/Room.h"
#include "core/model/SanctionItem.h"

#include <vector>

namespace ravu::core
{

/** The decisions that ride on the record lists: the friend order and the filters that drop
    records. The application store applies them; the sanction list answer applies the kind
    filter. Pure, independent of the process locale; any thread, on lists the caller owns. */

/** True when a is listed before b: in a room, then online, then away by latest last-seen time
    (none last); then by display name in natural order without regard to case; then by user id
    in code point order. A strict weak order, total for distinct user ids. */
bool friendOrderLess (const Friend& a, const Friend& b);

/** Stable sort by friendOrderLess. */
void sortFriends (std::vector<Friend>& friends);

// Filters: each erases the records that match and keeps the others in their order.

void removeFriend (std::vector<Friend>& friends, const juce::String& userId);
void removeEmptyRooms (std::vector<Room>& rooms); // member_count 0 or less
void removeRoom (std::vector<Room>& rooms, const juce::String& roomId);
void removeSanction (std::vector<SanctionItem>& sanctions, const juce::String& sanctionId);

/** Drops sanctions whose kind is not exactly "warning", "suspension" or "photo_removal". */
void removeUnknownSanctionKinds (std::vector<SanctionItem>& sanctions);

} // namespace ravu::core
