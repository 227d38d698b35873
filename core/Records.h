#pragma once

// Every record of the service with its JSON writer and reader, for code that handles many.

#include "core/Block.h"
#include "core/Friend.h"
#include "core/Invite.h"
#include "core/JoinRequest.h"
#include "core/Me.h"
#include "core/Room.h"
#include "core/RoomCreate.h"
#include "core/RoomDetail.h"
#include "core/RoomPatch.h"
#include "core/SanctionItem.h"
#include "core/ServerNotification.h"
#include "core/SocialLink.h"
#include "core/UserPublic.h"
