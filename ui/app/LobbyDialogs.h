#pragma once

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{
class AppRoot;

/** Links the lobby's dialogs into the root and its home screen: join by code with the leave
    question, create room, the room filter, add friend and the join-failure card. Message thread. */
void installLobbyDialogs (AppRoot& root, core::RavuCore& core);

} // namespace ravu::ui
