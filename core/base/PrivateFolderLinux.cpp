#include "core/base/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ravu::core
{

namespace
{
/** Read, write and enter for the owner, nothing for anyone else. */
constexpr mode_t privateMode = 0700;
} // namespace

int makePrivateFolder (const juce::File& folder)
{
    // Missing folders above are made the same way, so none of them is ever open to others.
    const auto parent = folder.getParentDirectory();
    if (parent != folder && ! parent.exists())
        if (const int err = makePrivateFolder (parent); err != 0)
            return err;

    const auto path = folder.getFullPathName();
    if (::mkdir (path.toRawUTF8(), privateMode) != 0 && errno != EEXIST)
        return errno;

    // A link to a folder of this user stands for that folder: users keep settings folders elsewhere.
    struct stat st {};
    if (::stat (path.toRawUTF8(), &st) != 0)
        return errno;
    // A sticky folder (the temporary folder, above all as root) is shared by design: it is never
    // taken from the others who use it.
    if (! S_ISDIR (st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & S_ISVTX) != 0)
        return EPERM;
    return (st.st_mode & 07777) == privateMode || ::chmod (path.toRawUTF8(), privateMode) == 0 ? 0 : errno;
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
        if (::chmod (path.toRawUTF8(), privateMode) != 0 && first == 0)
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
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            safe << static_cast<char> (c);
        else
            safe << "%" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2).toUpperCase();
    }
    return safe.isEmpty() ? juce::String ("%") : safe;
}

} // namespace ravu::core
