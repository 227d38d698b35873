#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** Makes the folder (and each missing parent, mode 0700 too) when missing and ensures it is a
    folder of this user (or a link to one) with mode 0700; returns 0 or the errno of the failure
    (EPERM for anything but a folder, a folder of another user or a sticky, shared one, which
    is left as it is). Every folder of the user folder is made through it, so
    none is ever open to others, whatever the umask. Any thread. */
int makePrivateFolder (const juce::File& folder);

/** makePrivateFolder for the folder, then mode 0700 for every folder of this user below it
    (links are not followed); 0 or the first errno. Any thread. */
int makePrivateTree (const juce::File& folder);

/** A file name for any text: ASCII letters, digits, "-" and "_" stay, every other byte of the
    UTF-8 form becomes %XX, so distinct texts give distinct names and none leaves its folder
    ("%" for the empty text). Pure. */
juce::String safeFileName (const juce::String& text);

} // namespace ravu::core
