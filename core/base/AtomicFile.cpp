/*
 * Replaces, removes and cleans up files directly on POSIX calls, with both replace() overloads
 * feeding one routine that works on raw bytes. Results are errno values passed up as ints with 0
 * for success, so each step saves errno before another call can overwrite it. A temporary file's
 * name is also its record: temporaryFor() writes the pid into it, and the clean-up functions parse
 * it back to learn whether the writer still runs. The name format and its parser therefore have to
 * change together.
 */
#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace ravu::core::atomicfile
{

namespace
{
constexpr const char* marker = ".new-";

int writeAll (int fd, const char* data, size_t size)
{
    // write() may take fewer bytes than asked, so the loop resumes at the first unwritten byte:
    // 4096 bytes taken as 3000 and then 1096 need two calls. A size of 0 makes no call and
    // succeeds.
    for (size_t done = 0; done < size;)
    {
        const auto n = ::write (fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<size_t> (n);
    }
    return 0;
}

int syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is read before close(), which could replace it.
    const int err = ::fsync (fd) == 0 ? 0 : errno;
    ::close (fd);
    return err;
}

/** The pid in a temporary file's name ("<name>.new-<pid>-<n>", or "<name>.new-<pid>" as the
    credential store once wrote them), or 0 when the name is no temporary file of ours. */
pid_t writerOf (const juce::String& name)
{
    if (! name.contains (marker))
        return 0;
    const auto tail = name.fromLastOccurrenceOf (marker, false, false);
    const auto pid = tail.upToFirstOccurrenceOf ("-", false, false);
    const auto n = tail.fromFirstOccurrenceOf ("-", false, false);
    // For "a.json.new-812-3" the tail is "812-3", the pid 812 and n "3". A tail of "812" passes as
    // the older form, while "812-" and "812-x" give 0, so such files are left alone.
    const bool numbered = ! tail.contains ("-") || (n.isNotEmpty() && n.containsOnly ("0123456789"));
    if (pid.isEmpty() || ! pid.containsOnly ("0123456789") || ! numbered)
        return 0;
    return static_cast<pid_t> (pid.getLargeIntValue());
}

/** Removes the folder's temporary files whose name passes the test and whose writer is gone. */
template <typename NameTest>
int removeEndedWrites (const juce::File& folder, NameTest&& isOneToCheck)
{
    int removed = 0;
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + marker + "*"))
    {
        const auto name = entry.getFileName();
        const auto pid = isOneToCheck (name) ? writerOf (name) : 0;
        // Signal 0 delivers nothing and just tests whether the pid exists. ESRCH alone counts as
        // gone: EPERM means a live process of another user, whose file must stay. The pid > 0 test
        // comes first because kill() takes 0 as the caller's process group.
        if (pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH && entry.deleteFile())
            ++removed;
    }
    return removed;
}

int replaceWithBytes (const juce::File& file, const void* data, size_t size, mode_t mode)
{
    const auto temp = temporaryFor (file);
    const auto tempPath = temp.getFullPathName();

    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;

    int err = writeAll (fd, static_cast<const char*> (data), size);
    // The bytes must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (err == 0 && ::fsync (fd) != 0)
        err = errno;
    // Runs after a failed write too, so the descriptor is released; its own error counts when
    // nothing failed earlier.
    if (::close (fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename (tempPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        err = errno;
    if (err != 0)
    {
        ::unlink (tempPath.toRawUTF8());
        return err;
    }
    return syncFolder (file.getParentDirectory());
}

} // namespace

juce::File temporaryFor (const juce::File& file, bool hidden)
{
    static std::atomic<unsigned> counter { 0 };
    // The pid separates processes and the atomic counter separates threads and repeated writes
    // within one.
    return file.getSiblingFile ((hidden ? "." : "") + file.getFileName() + marker + juce::String ((int) ::getpid()) + "-"
                                + juce::String (++counter));
}

int replace (const juce::File& file, const juce::String& text, mode_t mode)
{
    return replaceWithBytes (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode);
}

int replace (const juce::File& file, const juce::MemoryBlock& bytes, mode_t mode)
{
    return replaceWithBytes (file, bytes.getData(), bytes.getSize(), mode);
}

int remove (const juce::File& file)
{
    if (::unlink (file.getFullPathName().toRawUTF8()) != 0)
        return errno == ENOENT ? 0 : errno;
    return syncFolder (file.getParentDirectory());
}

juce::String errorText (int err)
{
    return juce::String::fromUTF8 (std::strerror (err));
}

bool canWriteIn (const juce::File& folder)
{
    // A block of bytes: a full disk still takes an empty file.
    const auto probe = folder.getChildFile (".write-check");
    const juce::MemoryBlock block (4096, true);
    // The order matters: the folder must exist before the probe is written, and the first failing
    // step ends the chain.
    return makePrivateFolder (folder) == 0 && replace (probe, block, 0600) == 0 && remove (probe) == 0;
}

int removeInterruptedWrites (const juce::File& folder)
{
    return removeEndedWrites (folder, [] (const juce::String&) { return true; });
}

int removeInterruptedWritesOf (const juce::File& file)
{
    const auto own = file.getFileName();
    return removeEndedWrites (file.getParentDirectory(), [&own] (const juce::String& name)
    {
        // For "a.json", both "a.json.new-5-1" and ".a.json.new-5-1" match, but "b.a.json.new-5-1"
        // does not.
        const auto of = name.upToLastOccurrenceOf (marker, false, false);
        return of == own || of == "." + own;
    });
}

} // namespace ravu::core::atomicfile
