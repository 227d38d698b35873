#pragma once

#include <functional>

namespace ravu::shell
{

/** The operating system's microphone permission, in the application store's status codes
    (0 not applicable, 1 not asked yet, 2 allowed, 3 denied, 4 restricted). Linux asks no
    permission: the status is always 0 and a request is granted at once. Message thread. */
int micPermissionStatus();

/** Calls the answer (when set) before returning. */
void requestMicPermission (std::function<void (bool granted)> answer);

} // namespace ravu::shell
