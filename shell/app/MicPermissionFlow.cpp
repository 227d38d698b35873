#include "shell/app/MicPermissionFlow.h"

namespace ravu::shell
{

void MicPermissionFlow::deviceOpened (int status, bool withInput)
{
    opened = true;
    inputState = ! withInput ? inputLeftOut : status == 1 ? inputReopenWhenAllowed : inputNormal;
}

MicPermissionFlow::Action MicPermissionFlow::next (int status, bool inputFromElsewhere)
{
    // An open device with input while the permission is not granted needs a reopening once it is.
    if (opened && (status == 1 || status == 3 || status == 4) && inputState == inputNormal)
        inputState = inputReopenWhenAllowed;

    if (! inputFromElsewhere && status == 1 && ! askedThisRun)
    {
        askedThisRun = true;
        return Action::ask;
    }
    if (! inputFromElsewhere && status == 2 && inputState != inputNormal)
    {
        const auto action = inputState == inputReopenWhenAllowed ? Action::reopen : Action::reopenWithInput;
        inputState = inputNormal;
        return action;
    }
    return Action::none;
}

} // namespace ravu::shell
