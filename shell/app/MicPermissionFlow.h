#pragma once

namespace ravu::shell
{

/** What the desktop program does as the microphone permission changes: asks once per run when
    nobody has been asked, and reopens the audio device once the permission is allowed after the
    device was opened without it (with its input added back when it had been left out). Status
    values: 0 not applicable, 1 not asked, 2 allowed, 3 denied, 4 restricted. Message thread. */
class MicPermissionFlow
{
public:
    enum class Action { none, ask, reopen, reopenWithInput };

    /** The device was opened, with its input or (the permission refused) without it. */
    void deviceOpened (int status, bool withInput);
    /** Asking is allowed again, as at the program's start. */
    void restartAsking() { askedThisRun = false; }
    /** The action a newly read status calls for; input from elsewhere (plug-in, VST mode)
        neither asks nor reopens. */
    Action next (int status, bool inputFromElsewhere);
    /** The device runs without the input the permission refused. */
    bool inputIsLeftOut() const { return inputState == inputLeftOut; }

private:
    enum InputState
    {
        inputNormal,
        inputReopenWhenAllowed, // opened with input while the permission was not granted
        inputLeftOut            // opened without input: the permission was refused
    };

    InputState inputState = inputNormal;
    bool opened = false;
    bool askedThisRun = false;
};

} // namespace ravu::shell
