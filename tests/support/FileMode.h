#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace ravu::test
{

/** The permission bits of a file or folder (links followed); -1 when it does not exist. */
inline int fileMode (const juce::File& f)
{
    struct stat st {};
    return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? static_cast<int> (st.st_mode & 0777) : -1;
}

} // namespace ravu::test
