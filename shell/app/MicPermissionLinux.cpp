/*
 * Reports status 0 and answers each request with a grant at once.
 */
#include "shell/app/MicPermission.h"

namespace ravu::shell
{

int micPermissionStatus()
{
    return 0;
}

void requestMicPermission (std::function<void (bool granted)> answer)
{
    if (answer)
        answer (true);
}

} // namespace ravu::shell
