#pragma once

#include "update/LockedFile.h"
#include "update/Manifest.h"

#include <sys/types.h>

namespace ravu::update
{

/** What the updater needs from the operating system: its version, the private staging folder,
    the AppImage the program runs from, replacing that AppImage and starting its successor.
    Any thread unless noted. */

/** VERSION_ID of the os-release file when it is a version string, else empty. */
juce::String osVersionName (const juce::File& osRelease = juce::File ("/etc/os-release"));

/** "RAVU/update" in $XDG_CACHE_HOME (when absolute) or ~/.cache. */
juce::File stagingFolder();

/** Empties the staging folder by deleting and creating it again with mode 0700. Refuses, with
    the reason, a folder that is a symbolic link, not a folder or owned by another user. */
juce::String prepareStagingFolder (const juce::File& folder);

/** The AppImage the program runs from ($APPIMAGE, resolved to the real file, when the program's
    executable lies in the image's mount, $APPDIR), or a default File when the program is not one. */
juce::File runningAppImage();

/** Whether this user can put a new file beside the target and rename it over the target. */
bool canReplace (const juce::File& target);

/** Copies the open file, checked against the package's size and SHA-256 as it is copied,
    into a new executable file beside the target and renames it over the target in one step.
    Nothing is left behind on failure; the reason is returned, empty on success. A copy that
    a kill cut off stays until removeInterruptedInstalls() finds its writer gone. */
juce::String replaceFile (LockedFile& source, const Package& package, const juce::File& target);

/** Removes the copies beside the AppImage that an install killed mid-copy left; how many. The
    AppImage itself and a copy whose install still runs stay. */
int removeInterruptedInstalls (const juce::File& appImage);

/** Starts the program in a new session once waitFd reaches end of file, i.e. once every copy
    of the pipe's write end is closed; the program gets no other descriptor of ours beyond
    standard output and error. The child's process id, or -1. */
pid_t startWhenClosed (const juce::File& program, int waitFd);

/** Starts the program as soon as this process has ended (so that it does not find the running
    copy), keeping the write end of the pipe open until then. */
bool startAfterExit (const juce::File& program);

} // namespace ravu::update
