#include "shell/app/SingleInstance.h"

#include "core/base/PrivateFolder.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ravu::shell
{

namespace
{

constexpr char raiseRequest[] = "raise\n";

/** A socket address and its length: abstract names start with a zero byte. */
struct Address
{
    sockaddr_un address {};
    socklen_t length = 0;

    const sockaddr* get() const { return (const sockaddr*) &address; }
};

/** A listening socket on the address, or -1 with errno set. */
int listenOn (const Address& a)
{
    const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (s < 0)
        return -1;

    if (::bind (s, a.get(), a.length) == 0 && ::listen (s, 8) == 0)
        return s;

    const int error = errno;
    ::close (s);
    errno = error;
    return -1;
}

/** The taken name and the thread that answers later starts. */
struct Listener
{
    int socket = -1;
    int wake = -1;
    juce::File socketFile; // the runtime folder's socket, removed when the listener stops
    Address quitting;      // held from the stop until the process ends
    std::function<void()> raiseRequested;
    std::thread thread;

    ~Listener() { stop(); }

    /** A later start now waits for this process to end instead of asking it to raise a window
        that is going: the name is handed over to the quitting name. */
    void stop()
    {
        if (thread.joinable())
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wake, &one, sizeof (one));
            thread.join();
        }

        if (socket >= 0)
        {
            [[maybe_unused]] const int held = listenOn (quitting); // never closed: the end of the process frees it
            ::close (std::exchange (socket, -1));
        }

        if (socketFile != juce::File())
            ::unlink (socketFile.getFullPathName().toRawUTF8());
        socketFile = juce::File();
    }

    void run()
    {
        for (;;)
        {
            pollfd fds[] = { { socket, POLLIN, 0 }, { wake, POLLIN, 0 } };

            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            if (fds[1].revents != 0)
                return;

            const int peer = ::accept4 (socket, nullptr, nullptr, SOCK_CLOEXEC);

            if (peer < 0)
                continue;

            // A later start of this user sends its request and closes; anything else is ignored.
            // The wait is short and bounded so a stuck peer cannot hold the listener.
            char buffer[sizeof (raiseRequest)] = {};
            pollfd in { peer, POLLIN, 0 };
            ucred credentials {};
            socklen_t size = sizeof (credentials);
            const bool asked = ::getsockopt (peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
                               && credentials.uid == ::getuid() && ::poll (&in, 1, 1000) > 0
                               && ::recv (peer, buffer, sizeof (buffer) - 1, 0) > 0 && juce::String (buffer) == raiseRequest;
            ::close (peer);

            if (asked)
                juce::MessageManager::callAsync (raiseRequested);
        }
    }
};

Listener& listener()
{
    static Listener l;
    return l;
}

Address abstractAddress (const juce::String& programName, const char* role = "instance")
{
    Address a;
    a.address.sun_family = AF_UNIX;
    const auto name = programName.toLowerCase() + "-" + juce::String ((int) ::getuid()) + "-" + role;
    const auto bytes = (size_t) std::min ((int) name.getNumBytesAsUTF8(), (int) sizeof (a.address.sun_path) - 1);
    std::memcpy (a.address.sun_path + 1, name.toRawUTF8(), bytes);
    a.length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + bytes);
    return a;
}

/** "instance.sock" in RAVU of the runtime folder, when that folder is this user's own with
    mode 0700 (nobody else can have made a socket there); else an empty path. */
juce::File runtimeSocket()
{
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    struct stat info {};

    if (runtime == nullptr || *runtime != '/' || ::lstat (runtime, &info) != 0 || ! S_ISDIR (info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)
        return {};

    const auto folder = juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("RAVU");
    const auto socket = folder.getChildFile ("instance.sock");

    if (core::makePrivateFolder (folder) != 0 || socket.getFullPathName().getNumBytesAsUTF8() >= sizeof (sockaddr_un::sun_path))
        return {};

    return socket;
}

Address pathAddress (const juce::File& file)
{
    Address a;
    a.address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName();
    std::memcpy (a.address.sun_path, path.toRawUTF8(), path.getNumBytesAsUTF8());
    a.length = (socklen_t) sizeof (a.address);
    return a;
}

void startListening (int s, std::function<void()> raiseRequested, const juce::File& socketFile = {})
{
    auto& l = listener();
    l.socket = s;
    l.socketFile = socketFile;
    l.wake = ::eventfd (0, EFD_CLOEXEC);
    l.raiseRequested = std::move (raiseRequested);

    if (l.wake >= 0)
        l.thread = std::thread ([&l] { juce::Thread::setCurrentThreadName ("RAVU instance"); l.run(); });
}

/** Who holds the address. */
struct Holder
{
    enum Kind { nobody, ourCopy, otherUser, refusing, silent } kind = nobody;
    uid_t uid = 0;
};

/** How long a held name may keep its backlog full before its holder counts as not answering. */
constexpr auto answerDeadline = std::chrono::milliseconds (500);

/** Connects without blocking; a listener of this user is asked to raise its window. A name
    that refuses the connection, or whose backlog stays full past the deadline (its holder is
    stopped or never accepts), is refusing or silent. A listener of another user is told
    nothing: anyone may bind an abstract name. */
Holder askRunningCopy (const Address& a)
{
    const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (s < 0)
        return {};

    // A full backlog cannot be waited on: the connect is tried again until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + answerDeadline;
    int failure = ::connect (s, a.get(), a.length) == 0 ? 0 : errno;
    while (failure == EAGAIN && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        failure = ::connect (s, a.get(), a.length) == 0 ? 0 : errno;
    }

    Holder holder;
    ucred peer {};
    socklen_t size = sizeof (peer);

    if (failure != 0)
        holder.kind = failure == EAGAIN ? Holder::silent : failure == ENOENT ? Holder::nobody : Holder::refusing;
    else if (::getsockopt (s, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        holder.kind = Holder::refusing;
    else if ((holder.uid = peer.uid) != ::getuid())
        holder.kind = Holder::otherUser;
    else if (::send (s, raiseRequest, sizeof (raiseRequest) - 1, MSG_NOSIGNAL) == (ssize_t) sizeof (raiseRequest) - 1)
        holder.kind = Holder::ourCopy;
    else
        holder.kind = Holder::silent;

    ::close (s);
    return holder;
}

/** The run log's words for a holder of the name that is not a copy of ours. */
juce::String describeHolder (const Holder& holder)
{
    if (holder.kind == Holder::otherUser)
        return juce::String::fromUTF8 ("단일 실행 이름을 다른 사용자(uid ") + juce::String ((int) holder.uid)
               + juce::String::fromUTF8 (")가 차지함");

    return juce::String::fromUTF8 (holder.kind == Holder::silent ? "단일 실행 이름을 차지한 쪽이 답하지 않음"
                                                                 : "단일 실행 이름을 차지한 쪽이 연결을 받지 않음");
}

/** What became of the runtime folder's socket. */
enum class Guard { taken, ourCopyRuns, unguarded };

/** Moves anything at the socket's path that is not a socket to a fresh name beside it: a folder
    or a file there can be neither bound over nor answered on, so no copy could guard through
    it. The new name, or an empty one when nothing was moved. */
juce::File moveAsideNonSocket (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0 || S_ISSOCK (info.st_mode))
        return {};

    const auto aside = file.getParentDirectory().getNonexistentChildFile (file.getFileName() + ".aside", {}, false);
    const bool moved = ::renameat2 (AT_FDCWD, path.toRawUTF8(), AT_FDCWD, aside.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0;
    return moved ? aside : juce::File();
}

/** Takes the socket in the runtime folder, replacing one that nobody answers on (left by a copy
    that died) and moving aside anything else found there; ourCopyRuns when a copy of ours
    answers there. A lock beside it keeps two starts from replacing each other's socket. */
Guard takeRuntimeSocket (const juce::File& file, std::function<void()>& raiseRequested, juce::StringArray& lines)
{
    const auto lockPath = file.getSiblingFile ("instance.lock").getFullPathName();
    const int lock = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (lock >= 0)
        ::flock (lock, LOCK_EX);

    if (const auto aside = moveAsideNonSocket (file); aside != juce::File())
        lines.add (juce::String::fromUTF8 ("런타임 폴더의 소켓 자리에 있던 소켓이 아닌 것을 옮겨 둠 (") + aside.getFullPathName() + ")");

    const auto a = pathAddress (file);
    int s = listenOn (a);
    auto guard = Guard::taken;

    if (s < 0 && errno == EADDRINUSE)
    {
        if (askRunningCopy (a).kind == Holder::ourCopy)
            guard = Guard::ourCopyRuns;
        else if (::unlink (file.getFullPathName().toRawUTF8()) == 0)
            s = listenOn (a);
    }

    if (s >= 0)
        startListening (s, std::move (raiseRequested), file);
    else if (guard != Guard::ourCopyRuns)
        guard = Guard::unguarded;

    if (lock >= 0)
        ::close (lock);

    return guard;
}

/** How long a start waits for a copy of ours that is quitting; one that takes longer is stuck,
    and its window is gone already. */
constexpr auto quittingDeadline = std::chrono::seconds (10);

/** Waits until a copy of this user that holds the quitting name has ended, so that this start
    does not run beside its shutdown (its last saves, the audio device it still holds). A holder
    of another user is none of ours and is not waited for. */
void waitForQuittingCopy (const juce::String& programName)
{
    const auto a = abstractAddress (programName, "quitting");
    const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ucred peer {};
    socklen_t size = sizeof (peer);
    const bool ours = s >= 0 && ::connect (s, a.get(), a.length) == 0
                      && ::getsockopt (s, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
    if (s >= 0)
        ::close (s);
    if (! ours)
        return;

    const auto until = std::chrono::steady_clock::now() + quittingDeadline;
    for (;;)
    {
        const int probe = listenOn (a); // takes the name only once the quitting copy has let it go
        if (probe >= 0)
        {
            ::close (probe);
            return;
        }
        if (std::chrono::steady_clock::now() >= until)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

bool takeName (const juce::String& programName, std::function<void()> raiseRequested, juce::StringArray& lines);

} // namespace

bool acquireSingleInstance (const juce::String& programName, std::function<void()> raiseRequested, juce::StringArray& lines)
{
    listener().quitting = abstractAddress (programName, "quitting");

    if (! takeName (programName, std::move (raiseRequested), lines))
        return false;

    waitForQuittingCopy (programName);
    return true;
}

namespace
{

bool takeName (const juce::String& programName, std::function<void()> raiseRequested, juce::StringArray& lines)
{
    const auto address = abstractAddress (programName);
    const auto guard = runtimeSocket();
    Holder holder;

    // Two rounds: a copy that is just ending may release the name between our bind and connect.
    for (int round = 0; round < 2; ++round)
    {
        const int s = listenOn (address);

        if (s >= 0)
        {
            // A copy that started while another user held the name listens in the runtime folder.
            if (guard != juce::File() && askRunningCopy (pathAddress (guard)).kind == Holder::ourCopy)
            {
                ::close (s);
                return false;
            }

            startListening (s, std::move (raiseRequested));
            return true;
        }

        if (errno != EADDRINUSE)
            return true; // no socket at all: do not stop the start for it

        holder = askRunningCopy (address);

        if (holder.kind == Holder::ourCopy)
            return false;

        if (holder.kind == Holder::otherUser || holder.kind == Holder::silent)
            break;
    }

    // Held, but not by a copy of ours that answered: only a copy of ours ends this start.
    const auto line = describeHolder (holder) + juce::String::fromUTF8 (": 무시하고 시작, ");

    if (guard == juce::File())
    {
        lines.add (line + juce::String::fromUTF8 ("지킬 런타임 폴더가 없어 보호 없이 실행함"));
        return true;
    }

    juce::StringArray socketLines;
    const auto taken = takeRuntimeSocket (guard, raiseRequested, socketLines);

    if (taken == Guard::ourCopyRuns)
        return false;

    lines.add (line + juce::String::fromUTF8 (taken == Guard::taken ? "런타임 폴더의 소켓으로 지킴 (" : "런타임 폴더의 소켓을 만들지 못해 보호 없이 실행함 (")
               + guard.getFullPathName() + ")");
    lines.addArray (socketLines);
    return true;
}

} // namespace

void stopSingleInstanceListener()
{
    listener().stop();
}

} // namespace ravu::shell
