/*
 * Checks a refresh lock that holds between processes by forking children that try to take it while
 * the parent holds it, or the other way round. Children report through their exit code, or through
 * a pipe where the child has to stay alive while the parent looks. The user test also switches the
 * child to another account and needs root. The last test stays in one process and covers the
 * lock's name, its access to the stored token and its delayed calls on a manual scheduler.
 */
#include "core/app/MemoryTokenStore.h"
#include "core/app/RefreshLock.h"
#include "support/ManualScheduler.h"
#include "support/TempFolder.h"

#include "support/FileMode.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using ravu::core::RefreshLock;

namespace
{

/** Runs fn in a forked child and returns its exit code (fn's result); the child never returns
    into the test framework. */
int inChild (const std::function<int()>& fn)
{
    // The child leaves by _exit, which skips exit handlers and does not flush output buffers
    // copied from the parent. Only the low 8 bits of fn's result reach the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit (fn());
    int status = 0;
    ::waitpid (pid, &status, 0);
    // A child ended by a signal gives 128, which none of the functions passed here return, so a
    // crash is not taken for a result.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128;
}

/** One refresh lock per test on a fresh credential name. */
struct RefreshLockTest : ::testing::Test
{
    bool otherProcessGetsIt() const
    {
        // The child builds a lock of its own: the inherited one may already count as held and
        // would then succeed at once. Whatever the child takes is gone when it exits, so asking
        // leaves the lock as it was.
        return inChild ([this]
        {
            ravu::core::MemoryTokenStore s;
            ravu::test::ManualScheduler sch;
            RefreshLock other (name, s, sch);
            return other.tryAcquire() ? 1 : 0;
        }) == 1;
    }

    // A fresh name keeps tests that run at the same time, or locks in real use, from meeting on
    // one lock.
    juce::String name = "prod-" + juce::Uuid().toString();
    ravu::core::MemoryTokenStore store;
    ravu::test::ManualScheduler scheduler;
    // Declared last because it is built from the three members above, and so is also destroyed
    // before them.
    RefreshLock lock { name, store, scheduler };
};


} // namespace

TEST_F (RefreshLockTest, ExcludesOtherProcessesAndIsReentrant)
{
    EXPECT_TRUE (otherProcessGetsIt());
    ASSERT_TRUE (lock.tryAcquire());
    EXPECT_TRUE (lock.tryAcquire());
    EXPECT_FALSE (otherProcessGetsIt());

    const auto file = ravu::core::NamedLock::fileFor (RefreshLock::lockName (name));
    EXPECT_EQ (ravu::test::fileMode (file), 0600);
    EXPECT_EQ (ravu::test::fileMode (file.getParentDirectory()), 0700);

    // Two acquires were made above and this single release frees the lock: acquires are not
    // counted.
    lock.release();
    EXPECT_TRUE (otherProcessGetsIt());
    lock.release(); // not held: nothing
}

TEST_F (RefreshLockTest, TheSystemReleasesTheLockOfAnExitedHolder)
{
    // In each pair, index 0 is the reading end and index 1 the writing end.
    int toChild[2], toParent[2];
    ASSERT_EQ (::pipe (toChild), 0);
    ASSERT_EQ (::pipe (toParent), 0);

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ravu::core::MemoryTokenStore s;
        ravu::test::ManualScheduler sch;
        auto* holder = new RefreshLock (name, s, sch); // never released nor destroyed
        const char held = holder->tryAcquire() ? 'y' : 'n';
        (void) ::write (toParent[1], &held, 1);
        // Blocks until the parent writes its byte, so the child is surely alive and holding while
        // the parent tries.
        char go = 0;
        (void) ::read (toChild[0], &go, 1);
        ::_exit (0);
    }

    char held = 0;
    // Waits for the child's report; trying the lock before it could win the race and prove
    // nothing.
    ASSERT_EQ (::read (toParent[0], &held, 1), 1);
    EXPECT_EQ (held, 'y');
    EXPECT_FALSE (lock.tryAcquire());

    (void) ::write (toChild[1], "x", 1);
    int status = 0;
    ::waitpid (pid, &status, 0);
    // Tried only after waitpid, when the child has certainly ended.
    EXPECT_TRUE (lock.tryAcquire());
    for (int fd : { toChild[0], toChild[1], toParent[0], toParent[1] })
        ::close (fd);
}

TEST_F (RefreshLockTest, ASecondUserHasALockOfItsOwn)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const passwd* nobody = ::getpwnam ("nobody");
    ASSERT_NE (nobody, nullptr);

    const auto root = ravu::test::uniqueTempFolder ("ravu-users");
    const auto mine = root.getChildFile ("run-0");
    const auto theirs = root.getChildFile ("run-nobody");
    ASSERT_TRUE (mine.createDirectory() && theirs.createDirectory());
    // The second user has to pass through the root folder to reach its own.
    ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), nobody->pw_uid, nobody->pw_gid), 0);
    const ravu::test::ScopedEnv runtimeDir ("XDG_RUNTIME_DIR", mine.getFullPathName().toRawUTF8());
    ASSERT_TRUE (lock.tryAcquire());

    // The second user, with its own runtime folder, and again with this user's folder still in
    // its environment: both times it takes a lock of its own at once.
    for (const auto& runtime : { theirs, mine })
    {
        const int got = inChild ([&]
        {
            // The user id changes last, since without root the process could no longer change its
            // groups. Codes 10, 11 and 12 tell a failed switch, a refused lock and a lock file in
            // the wrong folder apart.
            if (::setgroups (0, nullptr) != 0 || ::setgid (nobody->pw_gid) != 0 || ::setuid (nobody->pw_uid) != 0)
                return 10;
            ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
            ::setenv ("HOME", theirs.getFullPathName().toRawUTF8(), 1);
            ravu::core::MemoryTokenStore s;
            ravu::test::ManualScheduler sch;
            RefreshLock other (name, s, sch);
            if (! other.tryAcquire())
                return 11;
            // In the second round XDG_RUNTIME_DIR names the first user's folder and only HOME
            // points into theirs, yet the file must still lie in theirs.
            return ravu::core::NamedLock::fileFor (RefreshLock::lockName (name)).isAChildOf (theirs) ? 0 : 12;
        });
        EXPECT_EQ (got, 0) << runtime.getFullPathName();
    }

    EXPECT_FALSE (otherProcessGetsIt()); // the first user's own processes still wait
    lock.release();
    root.deleteRecursively();
}

TEST_F (RefreshLockTest, NamesStoredTokenAndLater)
{
    // 97 × 101 + 98 = 9895, which is 26a7 in hexadecimal.
    EXPECT_EQ (RefreshLock::lockName ("ab"), "RAVU-refresh-26a7"); // 97 × 101 + 98
    EXPECT_NE (RefreshLock::lockName ("Prod"), RefreshLock::lockName ("prod"));

    store.token = "stored";
    juce::String read;
    lock.storedToken ([&] (const juce::String& t) { read = t; });
    EXPECT_EQ (read, "stored");

    int ran = 0;
    lock.later (250, [&] { ++ran; });
    scheduler.advance (250);
    EXPECT_EQ (ran, 1);

    {
        // Destroyed at the end of the block, before its 250 ms are over, so its call is dropped
        // and the count stays at 1.
        RefreshLock gone ("other", store, scheduler);
        gone.later (250, [&] { ++ran; });
    }
    scheduler.advance (250);
    EXPECT_EQ (ran, 1);
}
