// The channel on POSIX: a shared memory object (shm_open, mode 0600) and a named semaphore as
// the auto-reset event, both named after the channel and the user id; CLOCK_MONOTONIC as clock.

#include "bridge/channel/BridgeChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace ravu::bridge
{
namespace
{
    std::string systemError (const char* call, int code)
    {
        return std::string (call) + " " + std::to_string (code);
    }

    /** The size of an open object, waiting a moment for a creator that has not sized it yet. */
    size_t objectSize (int fd)
    {
        struct stat info {};

        for (int round = 0; round < 1000; ++round)
        {
            if (fstat (fd, &info) != 0)
                return 0;

            if (info.st_size > 0)
                break;

            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }

        return size_t (std::max<off_t> (info.st_size, 0));
    }

    // Anyone may create names in /dev/shm: an object of another user, or one that others may
    // open, would let them listen to or inject the track's audio, or take its wake-ups.
    bool isPrivate (const struct stat& info)
    {
        return info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    }

    constexpr const char* foreignObjectError = "공유 메모리의 주인이나 권한이 다름";

    /** The channel's named semaphore, created when asked; null with the mapping's result and
        error set when it cannot be opened or is not this user's alone. */
    sem_t* openSemaphore (const std::string& objectName, bool create, int& result, std::string& error)
    {
        auto* semaphore = create ? sem_open (objectName.c_str(), O_CREAT, 0600, 0) : sem_open (objectName.c_str(), 0);

        if (semaphore == SEM_FAILED)
        {
            result = create ? channelFailed : channelNoProgram;
            error = systemError ("sem_open", errno);
            return nullptr;
        }

        // The C library keeps a named semaphore as the file "sem.<name>" in /dev/shm.
        struct stat info {};
        if (stat (("/dev/shm/sem." + objectName.substr (1)).c_str(), &info) != 0 || ! isPrivate (info))
        {
            sem_close (semaphore);
            result = channelFailed;
            error = foreignObjectError;
            return nullptr;
        }

        return semaphore;
    }
}

std::string ChannelMapping::objectName (const std::string& channel, const char* suffix)
{
    return "/" + channel + "-" + std::to_string (getuid()) + suffix;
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

void ChannelMapping::close() noexcept
{
    if (memory != nullptr || mappedSize > 0)
        munmap (static_cast<void*> (memory), mappedSize);

    if (event != nullptr)
        sem_close (static_cast<sem_t*> (event));

    memory = nullptr;
    mappedSize = 0;
    event = nullptr;
}

ChannelMapping::Check ChannelMapping::mapAndCheck (int fd, bool creator)
{
    struct stat info {};
    if (fstat (fd, &info) != 0 || ! isPrivate (info))
    {
        ::close (fd);
        result = channelFailed;
        error = foreignObjectError;
        return Check::systemFailure;
    }

    const size_t size = std::min (objectSize (fd), size_t (channelSize));
    void* view = size > 0 ? mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : nullptr;
    const int mapError = errno;
    ::close (fd);

    if (view == MAP_FAILED)
    {
        result = channelFailed;
        error = systemError ("mmap", mapError);
        return Check::systemFailure;
    }

    // Held before the handshake so that close() unmaps it whatever the handshake decides.
    memory = static_cast<BridgeMemory*> (view);
    mappedSize = size;

    if (checkHeader (*this, memory, size, creator))
        return Check::ok;

    if (creator && memory != nullptr && size >= 20 && memory->header.magic.load() == channelMagic)
        memory->header.abandoned.exchange (1);

    close();
    return Check::incompatible;
}

bool ChannelMapping::create (const std::string& name)
{
    const auto shmName = objectName (name, ".shm");

    for (int attempt = 0;; ++attempt)
    {
        close();

        int fd = shm_open (shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        const bool fresh = fd >= 0;

        if (fd < 0 && errno == EEXIST)
            fd = shm_open (shmName.c_str(), O_RDWR, 0);

        if (fd < 0)
        {
            result = channelFailed;
            error = systemError ("shm_open", errno);
            return false;
        }

        if (fresh && ftruncate (fd, channelSize) != 0)
        {
            result = channelFailed;
            error = systemError ("ftruncate", errno);
            ::close (fd);
            shm_unlink (shmName.c_str());
            return false;
        }

        const auto check = mapAndCheck (fd, true);
        if (check == Check::ok)
            break;

        if (check == Check::systemFailure)
            return false;

        // An incompatible object left by an older program or plug-in: its holders keep their
        // view (and see it abandoned); the name gets a new object, made once.
        if (attempt == 0 && ! fresh)
        {
            shm_unlink (shmName.c_str());
            continue;
        }

        error += " (DAW 에 옛 버전 플러그인이 남아 있음)";
        return false;
    }

    event = openSemaphore (objectName (name, ".in"), true, result, error);
    if (event == nullptr)
        close();

    return event != nullptr;
}

bool ChannelMapping::open (const std::string& name)
{
    close();

    const int fd = shm_open (objectName (name, ".shm").c_str(), O_RDWR, 0);
    if (fd < 0)
    {
        result = errno == ENOENT ? channelNoProgram : channelFailed;
        error = systemError ("shm_open", errno);
        return false;
    }

    if (mapAndCheck (fd, false) != Check::ok)
        return false;

    event = openSemaphore (objectName (name, ".in"), false, result, error);
    if (event == nullptr)
        close();

    return event != nullptr;
}

void ChannelMapping::setEvent() noexcept
{
    if (event != nullptr)
        sem_post (static_cast<sem_t*> (event));
}

void ChannelMapping::resetEvent() noexcept
{
    if (event != nullptr)
        while (sem_trywait (static_cast<sem_t*> (event)) == 0) {}
}

void ChannelMapping::waitEvent() noexcept
{
    if (event != nullptr)
        while (sem_wait (static_cast<sem_t*> (event)) != 0 && errno == EINTR) {}
}

void ChannelMapping::remove (const std::string& name)
{
    shm_unlink (objectName (name, ".shm").c_str());
    sem_unlink (objectName (name, ".in").c_str());
}

} // namespace ravu::bridge
