/*
 * Creates folders that only their owner can enter, tightens whole trees to the same mode, and
 * turns text into file names. The folder functions return 0 or an errno value.
 */
#include "core/app/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ravu::core
{

int makePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // Cleared so that a failure which sets no errno is reported as EIO, not as a stale code.
    errno = 0;
    if (! folder.getParentDirectory().createDirectory())
        return errno != 0 ? errno : EIO;
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return errno;

    struct stat st {};
    // lstat does not follow links, so a symlink in the folder's place is refused with EPERM.
    if (::lstat (path.toRawUTF8(), &st) != 0)
        return errno;
    if (! S_ISDIR (st.st_mode) || st.st_uid != ::getuid())
        return EPERM;
    // mkdir leaves an existing folder's mode alone, so it is set here.
    return ::chmod (path.toRawUTF8(), 0700) == 0 ? 0 : errno;
}

int makePrivateTree (const juce::File& folder)
{
    int first = makePrivateFolder (folder);
    for (const auto& below : folder.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        struct stat st {};
        const auto path = below.getFullPathName();
        if (::lstat (path.toRawUTF8(), &st) != 0 || ! S_ISDIR (st.st_mode) || st.st_uid != ::getuid())
            continue;
        // The walk goes on after a failure; the first error is the one returned.
        if (::chmod (path.toRawUTF8(), 0700) != 0 && first == 0)
            first = errno;
    }
    return first;
}

juce::String safeFileName (const juce::String& text)
{
    juce::String safe;
    for (const auto* b = text.toRawUTF8(); *b != 0; ++b)
    {
        const auto c = static_cast<unsigned char> (*b);
        // "a b" gives "a%20b". "%" is escaped too, so different texts get different names.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            safe << static_cast<char> (c);
        else
            safe << "%" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2).toUpperCase();
    }
    return safe.isEmpty() ? juce::String ("%") : safe;
}

} // namespace ravu::core
