// The channel on Linux: a memfd sealed against shrinking and growing and an eventfd as the
// wake-up, handed together over a Unix socket in this user's own runtime folder to peers of the
// same user (SO_PEERCRED, SCM_RIGHTS); every connect is non-blocking; CLOCK_MONOTONIC as clock.

#include "bridge/channel/BridgeChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace ravu::bridge
{
namespace
{
    // Without the shrink seal the file could be cut under a mapping, and touching a page past its
    // new end raises SIGBUS.
    constexpr unsigned int requiredSeals = F_SEAL_SHRINK | F_SEAL_GROW;
    constexpr int backlog = 8;
    constexpr int handedDescriptors = 2;   // the memory, then the wake-up
    constexpr int64_t answerWaitNs = programAliveNs;

    std::string systemError (const char* call, int code)
    {
        return std::string (call) + " " + std::to_string (code);
    }

    /** Makes folder (0700) when missing; true when it is a real folder of this user's alone. */
    bool isOwnFolder (const std::string& folder)
    {
        if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;

        struct stat info {};
        // EEXIST only says that something has this name. lstat() does not follow a symbolic link,
        // so a link to a folder is refused.
        if (::lstat (folder.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            return false;

        return (info.st_mode & 0077) == 0 || ::chmod (folder.c_str(), 0700) == 0;
    }

    /** base/parts..., each made when missing; the last must be this user's alone. */
    bool makeFolders (const std::string& base, std::initializer_list<const char*> parts, std::string& folder)
    {
        folder = base;
        for (const char* part : parts)
        {
            folder += std::string ("/") + part;
            if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        return isOwnFolder (folder);
    }

    bool socketAddress (const std::string& path, sockaddr_un& address)
    {
        address = {};
        address.sun_family = AF_UNIX;
        // sun_path holds 108 bytes on Linux including the closing zero: a path of 107 characters
        // fits, one of 108 is refused instead of being cut to another name.
        if (path.empty() || path.size() >= sizeof (address.sun_path))
            return false;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    bool peerIsThisUser (int fd)
    {
        ucred peer {};
        socklen_t length = sizeof (peer);
        return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
    }

    /** One byte with room for the handed descriptors beside it. */
    struct DescriptorMessage
    {
        DescriptorMessage()
        {
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof (control);
        }

        DescriptorMessage (const DescriptorMessage&) = delete;
        DescriptorMessage& operator= (const DescriptorMessage&) = delete;

        char byte = 1;
        iovec data { &byte, 1 };
        alignas (cmsghdr) char control[CMSG_SPACE (handedDescriptors * sizeof (int))] {};
        msghdr message {};
    };

    /** Takes the program's answer without waiting: its descriptors into fds (the wake-up -1
        when a program of another version sent only its memory), true; false with failure set,
        EAGAIN while nothing has come. */
    bool takeAnswer (int connection, int (&fds)[handedDescriptors], int& failure)
    {
        DescriptorMessage frame;
        const ssize_t got = ::recvmsg (connection, &frame.message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        const cmsghdr* part = got > 0 ? CMSG_FIRSTHDR (&frame.message) : nullptr;
        const bool rights = part != nullptr && part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS;
        // CMSG_LEN (0) takes off the aligned header: on a 64-bit system two descriptors give 24 -
        // 16 = 8 bytes, and 8 / 4 = 2.
        const size_t count = rights ? (part->cmsg_len - CMSG_LEN (0)) / sizeof (int) : 0;

        if (rights)
            std::memcpy (fds, CMSG_DATA (part), std::min (count, size_t (handedDescriptors)) * sizeof (int));

        // Only one or two descriptors in an uncut message count as an answer. Those that arrived
        // with a refused one already belong to this process and would leak if not closed here.
        if (count == 0 || count > size_t (handedDescriptors) || (frame.message.msg_flags & MSG_CTRUNC) != 0)
        {
            for (size_t i = 0; i < std::min (count, size_t (handedDescriptors)); ++i)
                ::close (fds[i]);
            fds[0] = fds[1] = -1;
            // errno is still that of recvmsg(): when it failed, count is 0 and no close() ran in
            // between. The end of the stream, or a byte without descriptors, becomes EPERM.
            failure = got < 0 ? errno : EPERM;   // closed unanswered: the program refused us
            return false;
        }

        if (count < size_t (handedDescriptors))
            fds[1] = -1;
        return true;
    }

    /** A non-blocking connection to the channel's socket, -1 with errno set when nobody
        listens there or its backlog is full (a program that is stopped accepts nothing). */
    int connectTo (const std::string& path)
    {
        sockaddr_un address {};
        if (! socketAddress (path, address))
        {
            errno = ENAMETOOLONG;
            return -1;
        }

        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;

        if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            // close() may change errno, and connectToProgram() chooses its result code by it.
            const int code = errno;
            ::close (fd);
            errno = code;
            return -1;
        }

        return fd;
    }

    /** Another program answers on path within its heartbeat's life. */
    bool programAnswersAt (const std::string& path)
    {
        const int connection = connectTo (path);
        if (connection < 0)
            return false;

        pollfd waiting { connection, POLLIN, 0 };
        int fds[handedDescriptors] = { -1, -1 };
        int failure = 0;
        const bool answered = ::poll (&waiting, 1, int (programAliveNs / nsPerMs)) == 1 && takeAnswer (connection, fds, failure);
        ::close (connection);

        for (const int fd : fds)
            if (fd >= 0)
                ::close (fd);

        return answered;
    }

    // Device and inode tell a socket file from a later one bound at the same path, which the name
    // alone cannot; close() and isCurrent() rely on this.
    bool fileIdentity (const std::string& path, uint64_t& device, uint64_t& inode)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISSOCK (info.st_mode))
            return false;
        device = uint64_t (info.st_dev);
        inode = uint64_t (info.st_ino);
        return true;
    }
}

std::string runtimeFolder()
{
    std::string folder;
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");

    // A relative value is ignored, since it would name a different folder for each working
    // directory and the two sides might not meet.
    if (runtime != nullptr && *runtime == '/' && makeFolders (runtime, { "RAVU" }, folder))
        return folder;

    const char* home = std::getenv ("HOME");

    if (home != nullptr && *home == '/' && makeFolders (home, { ".config", "RAVU", "run" }, folder))
        return folder;

    return {};
}

std::string ChannelMapping::socketPath (const std::string& channel)
{
    const auto folder = runtimeFolder();
    return folder.empty() ? std::string() : folder + "/" + channel + ".sock";
}

int64_t monotonicNanos() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return int64_t (now.tv_sec) * 1000000000 + now.tv_nsec;
}

ChannelMapping::~ChannelMapping()
{
    close();
}

// Closes first, so that a failed step leaves nothing half made, and sets the result and text
// afterwards; close() touches neither.
bool ChannelMapping::fail (int code, std::string text)
{
    close();
    result = code;
    error = std::move (text);
    return false;
}

void ChannelMapping::close() noexcept
{
    if (memory != nullptr || mappedSize > 0)
        ::munmap (static_cast<void*> (memory), mappedSize);

    // Only the program has a listening socket, so a plug-in, whose boundPath is filled too, never
    // removes the file.
    if (listenFd >= 0)
    {
        // A newer program may have replaced a socket it found unanswered: that one stays.
        uint64_t device = 0, inode = 0;
        if (fileIdentity (boundPath, device, inode) && device == socketDevice && inode == socketInode)
            ::unlink (boundPath.c_str());
        ::close (listenFd);
    }

    for (const int fd : { memoryFd, eventFd, pendingFd })
        if (fd >= 0)
            ::close (fd);

    memory = nullptr;
    mappedSize = 0;
    memoryFd = listenFd = eventFd = pendingFd = -1;
    pendingSince = 0;
    boundPath.clear();
    socketDevice = socketInode = 0;
}

// Takes over fd whatever the outcome: the creator keeps it in memoryFd to hand out, a plug-in
// closes it, as the mapping lives on without it.
bool ChannelMapping::mapAndCheck (int fd, bool creator)
{
    struct stat info {};
    const int seals = ::fcntl (fd, F_GET_SEALS);

    // F_GET_SEALS gives -1 for a file that cannot carry seals. That needs its own test, since -1
    // as unsigned has every bit set and would pass the mask.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || seals < 0
        || (unsigned (seals) & requiredSeals) != requiredSeals)
    {
        ::close (fd);
        return fail (channelFailed, "공유 메모리가 봉인되지 않음");
    }

    // Of a larger file only channelSize bytes are mapped; a shorter one is mapped as it is, and
    // checkHeader() gets the real size. An empty file is not mapped, since mmap() refuses a length
    // of 0.
    const auto size = size_t (std::min<off_t> (info.st_size, off_t (channelSize)));
    void* view = size > 0 ? ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : nullptr;
    const int mapError = errno;

    if (creator)
        memoryFd = fd;
    else
        ::close (fd);

    if (view == MAP_FAILED)
        return fail (channelFailed, systemError ("mmap", mapError));

    // Held before the handshake so that close() unmaps it whatever the handshake decides.
    memory = static_cast<BridgeMemory*> (view);
    mappedSize = size;

    if (checkHeader (*this, memory, size, creator))
        return true;

    // checkHeader() has already set result and error; passing them through fail() keeps them while
    // close() drops the mapping and the descriptors.
    const int code = result;
    auto text = std::move (error);
    return fail (code, std::move (text));
}

bool ChannelMapping::listenAt (const std::string& path)
{
    sockaddr_un address {};
    if (! socketAddress (path, address))
        return fail (channelFailed, systemError ("bind", ENAMETOOLONG));

    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0)
        return fail (channelFailed, systemError ("socket", errno));

    ::unlink (path.c_str());   // a socket nobody answers on: left by a program that crashed or hangs

    if (::bind (listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listenFd, backlog) != 0)
        return fail (channelFailed, systemError ("bind", errno));

    boundPath = path;
    fileIdentity (path, socketDevice, socketInode);
    return true;
}

bool ChannelMapping::create (const std::string& name)
{
    close();

    const auto folder = runtimeFolder();
    if (folder.empty())
        return fail (channelFailed, "실행 폴더를 만들 수 없음");

    // Programs starting together take turns, so that one never replaces the socket another
    // has just bound.
    const auto lockPath = folder + "/" + name + ".lock";
    const int lock = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || ::flock (lock, LOCK_EX) != 0)
    {
        const int code = errno;
        if (lock >= 0)
            ::close (lock);
        return fail (channelFailed, systemError ("flock", code));
    }

    const auto path = folder + "/" + name + ".sock";
    bool made = false;

    // The lock is held from this probe until the socket listens. A program that accepts the
    // connection into its backlog but stays silent delays the start by up to a second.
    if (programAnswersAt (path))
    {
        fail (channelFailed, "다른 Ravu 앱이 이미 통로를 쓰고 있음");
    }
    else if (const int fd = ::memfd_create ("ravu-bridge", MFD_CLOEXEC | MFD_ALLOW_SEALING); fd < 0)
    {
        fail (channelFailed, systemError ("memfd_create", errno));
    }
    else if (::ftruncate (fd, channelSize) != 0
             || ::fcntl (fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
    {
        // The size is set before the seals, as F_SEAL_GROW would make ftruncate() fail;
        // F_SEAL_SEAL then fixes the set of seals.
        const int code = errno;
        ::close (fd);
        fail (channelFailed, systemError ("ftruncate", code));
    }
    else if (eventFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK); eventFd < 0)
    {
        // fd belongs to this function until mapAndCheck() takes it over, so it is closed by hand,
        // after errno is saved.
        const int code = errno;
        ::close (fd);
        fail (channelFailed, systemError ("eventfd", code));
    }
    else
    {
        // Listening comes last: a plug-in can connect only once the header is initialised, so it
        // is never handed half-made memory.
        made = mapAndCheck (fd, true) && listenAt (path);
    }

    ::close (lock);
    return made;
}

bool sendChannel (int connection, int memoryFd, int eventFd) noexcept
{
    DescriptorMessage frame;
    const int fds[handedDescriptors] = { memoryFd, eventFd };
    auto* part = CMSG_FIRSTHDR (&frame.message);
    part->cmsg_level = SOL_SOCKET;
    part->cmsg_type = SCM_RIGHTS;
    part->cmsg_len = CMSG_LEN (sizeof (fds));
    std::memcpy (CMSG_DATA (part), fds, sizeof (fds));
    // MSG_NOSIGNAL turns a plug-in that has gone into a false return instead of a SIGPIPE. The one
    // byte has to go along, as a stream socket carries descriptors only together with data.
    return ::sendmsg (connection, &frame.message, MSG_DONTWAIT | MSG_NOSIGNAL) == 1;
}

bool ChannelMapping::connectToProgram (const std::string& name)
{
    const auto path = socketPath (name);
    const int connection = path.empty() ? -1 : connectTo (path);

    if (connection < 0)
    {
        const int code = path.empty() ? ENOENT : errno;
        // No socket file, a file without a listener and a full backlog all mean that no program
        // answers for now; other codes, such as EACCES, are reported as failures.
        const bool absent = code == ENOENT || code == ECONNREFUSED || code == EAGAIN;
        return fail (absent ? channelNoProgram : channelFailed, systemError ("connect", code));
    }

    if (! peerIsThisUser (connection))
    {
        ::close (connection);
        return fail (channelFailed, "공유 메모리의 주인이나 권한이 다름");
    }

    pendingFd = connection;
    pendingSince = monotonicNanos();
    boundPath = path;
    fileIdentity (boundPath, socketDevice, socketInode);
    return true;
}

bool ChannelMapping::open (const std::string& name)
{
    // While an answer is due, name is not looked at and the same connection is asked again.
    // Otherwise a new attempt starts, which also gives up a channel that is already mapped.
    if (pendingFd < 0)
    {
        close();
        if (! connectToProgram (name))
            return false;
    }

    // The program answers at once from its monitor; one that is stopped or hangs is given up
    // on after a second, and no call waits for it meanwhile.
    int fds[handedDescriptors] = { -1, -1 };
    int failure = 0;
    const bool answered = takeAnswer (pendingFd, fds, failure);

    // After a connect at 5.0 s, a call at 5.9 s returns here and one at 6.0 s gives up; an answer
    // lying ready by then is still taken, since it is read first.
    if (! answered && failure == EAGAIN && monotonicNanos() - pendingSince < answerWaitNs)
        return false;

    ::close (pendingFd);
    // Cleared at once, so that the close() inside fail() does not close the same number twice.
    pendingFd = -1;

    if (! answered)
        return fail (failure == EAGAIN ? channelNoProgram : channelFailed,
                     systemError ("recvmsg", failure == EAGAIN ? ETIMEDOUT : failure));

    // Stored before the mapping, so that a failure there closes it too.
    eventFd = fds[1];
    if (! mapAndCheck (fds[0], false))
        return false;

    // Tested after checkHeader(), so that a program of another version that sent only its memory
    // is judged by its header first, not by the missing wake-up.
    return eventFd >= 0 || fail (channelFailed, "공유 메모리의 깨움 신호가 없음");
}

bool ChannelMapping::isCurrent() const noexcept
{
    uint64_t device = 0, inode = 0;
    // A program that quits removes its file and a new one binds its own, so a missing path or
    // another identity both mean that this channel is out of date.
    return memory != nullptr && fileIdentity (boundPath, device, inode) && device == socketDevice && inode == socketInode;
}

void ChannelMapping::answerConnections() noexcept
{
    if (listenFd < 0)
        return;

    for (;;)
    {
        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
        {
            // These two concern one interrupted call or one lost connection, so the loop goes on;
            // any other error, normally EAGAIN for an empty queue, ends it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }

        // A failed send needs no handling: after the close the plug-in's takeAnswer() meets the
        // end of the stream. Descriptors already sent stay queued and can still be read.
        if (peerIsThisUser (connection))
            sendChannel (connection, memoryFd, eventFd);

        ::close (connection);
    }
}

void ChannelMapping::setEvent() noexcept
{
    const uint64_t one = 1;
    if (eventFd >= 0)
    {
        // Sets that nobody has waited for yet add up in the counter, and one read clears them
        // together: three of them give one wake-up.
        [[maybe_unused]] const auto written = ::write (eventFd, &one, sizeof (one));
    }
}

void ChannelMapping::resetEvent() noexcept
{
    uint64_t count = 0;
    if (eventFd >= 0)
    {
        [[maybe_unused]] const auto drained = ::read (eventFd, &count, sizeof (count));
    }
}

bool ChannelMapping::waitEvent (int stop, int timeoutMs) noexcept
{
    if (eventFd < 0)
        return false;

    // poll() passes over an entry with a negative descriptor, so a stop of -1 needs no case of its
    // own.
    pollfd waits[2] = { { eventFd, POLLIN, 0 }, { stop, POLLIN, 0 } };
    // False also when only stop is readable, so the caller has to check its own stop condition;
    // when both are readable, the event counts.
    if (::poll (waits, 2, timeoutMs) <= 0 || (waits[0].revents & POLLIN) == 0)
        return false;

    resetEvent();
    return true;
}

void ChannelMapping::remove (const std::string& name)
{
    if (const auto folder = runtimeFolder(); ! folder.empty())
        for (const char* suffix : { ".sock", ".lock" })
            ::unlink ((folder + "/" + name + suffix).c_str());
}

} // namespace ravu::bridge
