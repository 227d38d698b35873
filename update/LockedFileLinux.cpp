/*
 * Reads one regular file through a descriptor taken once in the constructor. Length and type come
 * from fstat on that descriptor rather than from the path, and read advances a position of its own
 * through pread. After a failed open or close(), reads return 0 and the length is -1, which makes
 * isExhausted true.
 */
#include "update/LockedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravu::update
{

LockedFile::LockedFile (const juce::File& file)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link; O_CLOEXEC
    // keeps the descriptor from passing to programs this process executes.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        errorText = "open " + juce::String (errno);
        return;
    }

    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        errorText = "regular file";
        close();
    }
}

LockedFile::~LockedFile()
{
    close();
}

void LockedFile::close()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

juce::int64 LockedFile::getTotalLength()
{
    struct stat info {};
    return fd >= 0 && ::fstat (fd, &info) == 0 ? static_cast<juce::int64> (info.st_size) : -1;
}

bool LockedFile::isExhausted()
{
    return position >= getTotalLength();
}

int LockedFile::read (void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0 || fd < 0)
        return 0;

    // A read interrupted by a signal is tried again instead of looking like the end of the file.
    ssize_t got = 0;
    do
        got = ::pread (fd, destBuffer, static_cast<size_t> (maxBytesToRead), static_cast<off_t> (position));
    while (got < 0 && errno == EINTR);

    if (got <= 0)
        return 0;
    position += got;
    return static_cast<int> (got);
}

juce::int64 LockedFile::getPosition()
{
    return position;
}

bool LockedFile::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0 || fd < 0)
        return false;
    position = newPosition;
    return true;
}

} // namespace ravu::update
