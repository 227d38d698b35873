#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <sys/stat.h>

namespace ravu::test
{

/** The permission bits of a file or folder (links followed); -1 when it does not exist. */
inline int fileMode (const juce::File& f)
{
    struct stat st {};
    return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? static_cast<int> (st.st_mode & 0777) : -1;
}

/** The folder and every folder below it whose mode is not 0700, a line "path mode" each; empty
    when all are this user's alone (or the folder does not exist). */
inline std::string foldersOpenToOthers (const juce::File& folder)
{
    std::string open;
    auto folders = folder.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no);
    if (folder.isDirectory())
        folders.insert (0, folder);
    for (const auto& f : folders)
        if (fileMode (f) != 0700)
            open += (f.getFullPathName() + " " + juce::String::formatted ("%o", fileMode (f)) + "\n").toStdString();
    return open;
}

/** Sets the process's umask for a scope and puts the old one back after. */
struct ScopedUmask
{
    explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
    ~ScopedUmask() { ::umask (previous); }

    ScopedUmask (const ScopedUmask&) = delete;
    ScopedUmask& operator= (const ScopedUmask&) = delete;

    const mode_t previous;
};

} // namespace ravu::test
