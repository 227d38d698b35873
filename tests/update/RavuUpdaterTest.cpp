/*
 * Runs the real updater against a loopback HTTP server, from the check through the download to
 * replacing the AppImage. A test publishes a package and a signed manifest into the served folder,
 * builds an updater from setup(), and steps it with check, acknowledge and launchInstaller, in
 * that order. The first two run on the updater's thread and are waited for, so its state can be
 * read straight after. The outcome is judged by that state, the files on disk and the Korean lines
 * of update.log. Starting a program is replaced by a callback that records its path, and two child
 * processes act out an install that is cut off halfway.
 */
#include "update/RavuUpdater.h"
#include "update/UpdateLog.h"

#include "core/servers/LoopbackServer.h"
#include "support/FileMode.h"
#include "support/TempFolder.h"
#include "support/Utf8.h"
#include "update/SigningKeys.h"
#include "update/UpdatePlatform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ravu::RavuUpdater;
using ravu::test::LoopbackServer;
using ravu::test::payloadText;
using ravu::test::SigningKey;
using State = RavuUpdater::State;

namespace
{
using ravu::test::u;

// Must stay above the 10154 that setup() gives as the running build, or nothing would be offered.
constexpr int newBuild = 10200;

/** An ELF-headed package of 1 MiB and a little more. */
juce::MemoryBlock elfPackage()
{
    // Just over 1 MiB, because the updater refuses a smaller package. It is also well over the 64
    // KiB at which the cut-off installs stop.
    juce::MemoryBlock bytes (1048576 + 333);
    // The fixed seed gives the same bytes, and so the same sha256, in every run.
    juce::Random (7).fillBitsRandomly (bytes.getData(), bytes.getSize());
    // The literal is split because E is a hex digit: written in one piece, the escape would read
    // on as \x7fE.
    std::memcpy (bytes.getData(), "\x7f" "ELF", 4);
    return bytes;
}

juce::String sha256Of (const juce::MemoryBlock& bytes)
{
    ravu::update::Sha256 hash;
    hash.add (bytes.getData(), bytes.getSize());
    return hash.finishHex();
}

// Globals because a signal handler receives nothing but the signal number. They are set in the
// child after the fork, so the test process keeps -1 in both.
int holdFd = -1, readyFd = -1;

/** Runs in the child when its copy crosses the file-size limit: says so, then waits. */
void holdMidCopy (int)
{
    // Uses write and read only, as both may be called inside a signal handler. The read returns
    // once the parent closes its end of the pipe; the write that crossed the limit then fails with
    // an error instead of ending the process.
    [[maybe_unused]] const auto said = ::write (readyFd, "x", 1);
    char byte;
    [[maybe_unused]] const auto got = ::read (holdFd, &byte, 1);
}

/** An install in a child process that copies the package over the AppImage and gets no further
    than its first 64 KiB: the kernel kills it there (killed), or it waits there until the
    returned descriptor is closed (held, once it has written a byte to readyOut). */
pid_t installCutAt64KiB (const juce::File& package, const juce::File& appImage, bool killed, int& release, int readyOut = -1)
{
    int hold[2] {};
    if (::pipe (hold) != 0)
        return -1;
    // Hashed before the fork, so the child starts with the right sha256 and its install gets as
    // far as the copy.
    const auto sha = [&package]
    {
        juce::MemoryBlock bytes;
        package.loadFileAsData (bytes);
        return sha256Of (bytes);
    }();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close (hold[1]);
        // The child has just closed its own copy of the write end. If it kept that open, its read
        // would not see the end of the pipe when the parent closes the other copy, and the child
        // would wait forever.
        holdFd = hold[0];
        readyFd = readyOut;
        if (! killed)
            ::signal (SIGXFSZ, holdMidCopy);
        // A write past 65536 bytes raises SIGXFSZ, whose default action ends the process; the
        // handler is set only for the held case. The core limit of 0 keeps that death from leaving
        // a core file, which would upset a test that counts files.
        const rlimit noCore { 0, 0 }, small { 65536, 65536 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        ::setrlimit (RLIMIT_FSIZE, &small);
        ravu::update::LockedFile locked (package);
        ravu::update::Package p;
        p.size = package.getSize();
        p.sha256 = sha;
        // A failed install is the expected end here, so a failure message gives exit code 0 and a
        // success gives 1. _exit leaves without running the exit handlers and static destructors
        // inherited from the test program.
        const auto failure = ravu::update::replaceFile (locked, p, appImage);
        ::_exit (failure.isEmpty() ? 1 : 0);
    }
    ::close (hold[0]);
    // The caller owns this descriptor and must close it: that is what lets a held child go on.
    release = hold[1];
    return pid;
}

/** A download host on loopback serving the files of a temporary folder, and an updater that
    keeps all its files in that folder. */
class Updater : public ::testing::Test
{
protected:
    // The server's arguments use root, which works because root is declared before server and
    // members are initialised in that order.
    Updater() : server ("http_server.py", { "--root", root.getChildFile ("files").getFullPathName() })
    {
        // Keeps a proxy set in the environment from taking the requests meant for the loopback
        // server.
        setenv ("no_proxy", "*", 1);
        juce::MessageManager::getInstance();
        // Creates the missing parent folder along with the file. The text "old program" is what
        // later tests look for to prove that the AppImage was left alone.
        appImage.create();
        appImage.replaceWithText ("old program");
    }

    ~Updater() override { root.deleteRecursively(); }

    // The port is checked here and not in the constructor because a fatal failure in SetUp makes
    // googletest skip the test body.
    void SetUp() override { ASSERT_NE (server.port(), 0); }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (server.port()) + "/v1/files/"; }

    /** Publishes the package and a stable manifest for it, signed with "app-3". */
    void publish (const juce::MemoryBlock& package, int build = newBuild, const char* extra = "", juce::int64 statedSize = -1,
                  juce::String statedSha = {})
    {
        const auto files = root.getChildFile ("files");
        ASSERT_TRUE (files.getChildFile ("pkg").createDirectory());
        ASSERT_TRUE (files.getChildFile ("pkg/ravu.AppImage").replaceWithData (package.getData(), package.getSize()));
        // By default the manifest states the package's true size and sha256. A test overrides one
        // of them, with a size of 0 or more or a non-empty hash, to publish a manifest that does
        // not match its package.
        const auto payload = payloadText (base(), build, "stable", extra, statedSha.isEmpty() ? sha256Of (package) : statedSha,
                                          statedSize < 0 ? (juce::int64) package.getSize() : statedSize);
        ASSERT_TRUE (files.getChildFile ("ravu/v1/stable").createDirectory());
        ASSERT_TRUE (files.getChildFile ("ravu/v1/stable/linux.json").replaceWithText (current.envelope (payload)));
    }

    RavuUpdater::Setup setup()
    {
        RavuUpdater::Setup s;
        s.standalone = true;
        s.ownBuild = 10154;
        s.osVersion = "12";
        s.keys = { current.trusted(), spare.trusted() };
        s.downloadBase = base();
        s.userFolder = root.getChildFile ("user");
        s.logsFolder = root.getChildFile ("logs");
        s.stagingFolder = staging;
        s.appImage = appImage;
        // Nothing is really started: the path is noted and startAnswer returned. The callback
        // refers to the fixture, which outlives the updaters because they are local to the test
        // bodies.
        s.start = [this] (const juce::File& program) { started.add (program.getFullPathName()); return startAnswer; };
        return s;
    }

    /** Runs one request of the updater to its end. */
    static void check (RavuUpdater& updater)
    {
        // Starts the check on the updater's thread and waits for it without a time limit. When no
        // thread was started the wait returns at once.
        updater.ensureChecked();
        updater.waitForThreadToExit (-1);
    }

    static void acknowledge (RavuUpdater& updater)
    {
        updater.acknowledge();
        updater.waitForThreadToExit (-1);
    }

    juce::String updateLog() const { return root.getChildFile ("logs/update.log").loadFileAsString(); }
    // Repeats the name the updater gives its download, so a change there has to be made here as
    // well.
    juce::File staged() const { return staging.getChildFile ("RAVU-Installer-" + juce::String (newBuild) + ".AppImage"); }

    juce::File root = ravu::test::uniqueTempFolder ("ravu-update");
    juce::File staging = root.getChildFile ("cache/RAVU/update");
    juce::File appImage = root.getChildFile ("apps/Ravu.AppImage");
    SigningKey current { "app-3" }, spare { "app-4" };
    LoopbackServer server;
    juce::StringArray started;
    bool startAnswer = true;
};

TEST_F (Updater, DownloadsChecksAndReplacesTheAppImage)
{
    const auto package = elfPackage();
    publish (package);
    RavuUpdater updater (setup());

    // The check only looks: it leaves the updater at available, and nothing is downloaded until
    // acknowledge.
    check (updater);
    ASSERT_EQ (updater.state(), State::available) << updateLog();
    EXPECT_EQ (updater.latestBuild.load(), newBuild);
    EXPECT_EQ (updater.blockReason.load(), 0);
    EXPECT_TRUE (updateLog().contains (u ("확인: 새 빌드 10200 받을 수 있음")));

    acknowledge (updater);
    ASSERT_EQ (updater.state(), State::ready) << updateLog();
    EXPECT_FLOAT_EQ (updater.progress.load(), 1.0f);
    EXPECT_EQ (updater.ensureChecked(), 1);
    acknowledge (updater); // nothing to do when ready, apart from the progress
    EXPECT_EQ (updater.state(), State::ready);
    EXPECT_EQ (updater.progress.load(), 0.0f);
    // lstat looks at the folder itself and not at the target of a link. The mask 07777 includes
    // the set-id and sticky bits, so the mode must be 0700 and nothing more.
    struct stat info {};
    ASSERT_EQ (::lstat (staging.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0700u);
    EXPECT_EQ (staged().getSize(), (juce::int64) package.getSize());

    ASSERT_TRUE (updater.launchInstaller()) << updateLog();
    // What gets started is the AppImage at its usual place, after its content has been replaced,
    // and not the staged download.
    EXPECT_EQ (started, juce::StringArray { appImage.getFullPathName() });
    juce::MemoryBlock installed;
    appImage.loadFileAsData (installed);
    EXPECT_TRUE (installed == package);
    ASSERT_EQ (::stat (appImage.getFullPathName().toRawUTF8(), &info), 0);
    // The downloaded bytes carry no permissions, so the install has to make the new AppImage
    // executable itself.
    EXPECT_EQ (info.st_mode & 0777, 0755u);
    EXPECT_TRUE (updateLog().contains (u ("설치 직전 확인: 크기·sha256·ELF 가 매니페스트와 같음")));
}

TEST_F (Updater, ProgramThatCannotStartStaysReady)
{
    publish (elfPackage());
    startAnswer = false;
    RavuUpdater updater (setup());
    check (updater);
    acknowledge (updater);
    // A failed start returns false but keeps the state at ready, unlike a package that fails its
    // check and ends in failed.
    EXPECT_FALSE (updater.launchInstaller());
    EXPECT_EQ (updater.state(), State::ready);
    EXPECT_TRUE (updateLog().contains (u ("설치 프로그램을 실행하지 못함")));
}

/** What a check leads to, per manifest and install. */
TEST_F (Updater, CheckOutcomes)
{
    // state and blockReason are read after the check, accepted after acknowledge. In these rows
    // blockReason 1 goes with an AppImage that cannot be replaced and 2 with an OS that is too
    // old; an update held back by the rollout gives 0.
    struct Row { const char* name; int build; const char* extra; bool fromAppImage; State state; int blockReason; State accepted; };
    const Row rows[] {
        { "own build", 10154, "", true, State::upToDate, 0, State::upToDate },
        { "newer build", newBuild, "", true, State::available, 0, State::ready },
        { "newer OS needed", newBuild, ",\"min_os\":\"13\"", true, State::upToDate, 2, State::upToDate },
        { "outside the rollout", newBuild, ",\"rollout\":0", true, State::upToDate, 0, State::upToDate },
        // Failed, so that the update pages show why it cannot install.
        { "not an AppImage", newBuild, "", false, State::available, 1, State::failed },
    };
    for (const auto& row : rows)
    {
        publish (elfPackage(), row.build, row.extra);
        auto s = setup();
        if (! row.fromAppImage)
            s.appImage = juce::File();
        RavuUpdater updater (s);
        check (updater);
        EXPECT_EQ (updater.state(), row.state) << row.name;
        EXPECT_EQ (updater.blockReason.load(), row.blockReason) << row.name;

        // Nothing is downloaded for a program that is not an AppImage.
        acknowledge (updater);
        EXPECT_EQ (updater.state(), row.accepted) << row.name;
        // The staging folder appears only where a download ran, which takes both an available
        // build and an AppImage to replace. It is deleted after the row so that the next one
        // starts without it.
        EXPECT_EQ (staging.exists(), row.fromAppImage && row.state == State::available) << row.name;
        staging.deleteRecursively();
    }
    EXPECT_TRUE (updateLog().contains (u ("받기: AppImage 로 실행하지 않아 받거나 설치하지 않음")));
}

/** An AppImage in a folder the user cannot write in is reported like one that cannot install
    from where it is, before anything is downloaded. */
TEST_F (Updater, AnAppImageInAFolderItCannotWriteIsNotDownloaded)
{
    // Permission bits do not stop root, so the refusal could not be seen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder";

    publish (elfPackage());
    const auto folder = appImage.getParentDirectory();
    // An install writes its new copy beside the AppImage, so it needs write permission on the
    // folder and not just on the file. The mode is put back at the end, as the fixture could not
    // delete the folder's content otherwise.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    RavuUpdater updater (setup());
    check (updater);
    EXPECT_EQ (updater.state(), State::available);
    EXPECT_EQ (updater.blockReason.load(), 1);
    acknowledge (updater);
    EXPECT_EQ (updater.state(), State::failed);
    EXPECT_FALSE (staging.exists());
    EXPECT_TRUE (updateLog().contains (u ("받기: AppImage 가 있는 폴더에 쓸 수 없어 받거나 설치하지 않음 (") + folder.getFullPathName() + ")"))
        << updateLog();
    EXPECT_EQ (appImage.loadFileAsString(), "old program");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (Updater, OutsideTheDesktopProgramNothingRuns)
{
    publish (elfPackage());
    auto s = setup();
    s.standalone = false;
    RavuUpdater updater (s);
    // 0 means that no check was started, so there is no thread to wait for.
    EXPECT_EQ (updater.ensureChecked(), 0);
    EXPECT_FALSE (updater.isThreadRunning());
    EXPECT_EQ (updater.state(), State::idle);
}

TEST_F (Updater, ManifestSizeLimitOverHttp)
{
    const auto manifest = root.getChildFile ("files/ravu/v1/stable/linux.json");
    for (const size_t size : { 65536u, 65537u })
    {
        publish (elfPackage());
        auto body = manifest.loadFileAsString().toStdString();
        // Trailing spaces keep the envelope valid JSON, so the size alone differs: 65536 bytes are
        // accepted and 65537 are not. publish writes a fresh manifest for each size before it is
        // padded.
        body.append (size - body.size(), ' ');
        ASSERT_TRUE (manifest.replaceWithData (body.data(), body.size()));

        RavuUpdater updater (setup());
        check (updater);
        EXPECT_EQ (updater.state(), size == 65536u ? State::available : State::failed) << size;
    }
    EXPECT_TRUE (updateLog().contains (u ("(stable: 64 KB 보다 큼)")));
}

TEST_F (Updater, CheckWithoutManifestFails)
{
    // Nothing was published, so the server answers 404 for the manifest.
    RavuUpdater updater (setup());
    check (updater);
    EXPECT_EQ (updater.state(), State::failed);
    EXPECT_TRUE (updateLog().contains (u ("확인: dl 에 검증된 매니페스트 없음 (stable: HTTP 404) → Failed (GitHub 대체 없음)")));
}

TEST_F (Updater, ItsFoldersAreThisUsersAloneTheMomentTheyExist)
{
    // Under a umask of 022 a folder made with the usual mode 0777 ends up as 0755, open to others.
    // The test therefore passes only if the updater asks for private folders itself.
    const ravu::test::ScopedUmask umask (022);
    RavuUpdater updater (setup());
    check (updater);
    for (const auto& folder : { root.getChildFile ("user"), root.getChildFile ("logs") })
    {
        EXPECT_TRUE (folder.isDirectory()) << folder.getFullPathName();
        EXPECT_EQ (ravu::test::foldersOpenToOthers (folder), "");
    }
}

TEST_F (Updater, InstallIdAndRevokedKeyFiles)
{
    const auto user = root.getChildFile ("user");
    ASSERT_TRUE (user.createDirectory());
    // 15 characters are too few for an install id, so the updater must write a new one of 32 hex
    // digits.
    user.getChildFile ("update-id.txt").replaceWithText ("123456789012345");
    const auto payload = payloadText (base(), 10154, "stable", ",\"revoked_keys\":[\"app-3\"]");
    ASSERT_TRUE (root.getChildFile ("files/ravu/v1/stable").createDirectory());
    // Signed by the spare key, since a manifest that revokes the key it is signed with would be
    // dropped and the check would fail.
    root.getChildFile ("files/ravu/v1/stable/linux.json").replaceWithText (spare.envelope (payload));

    {
        RavuUpdater updater (setup());
        check (updater);
        EXPECT_EQ (updater.state(), State::upToDate) << updateLog();
    }
    const auto id = user.getChildFile ("update-id.txt").loadFileAsString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (user.getChildFile ("app-update-revoked-keys.txt").loadFileAsString(), "app-3\r\n");

    // 16 characters inside the spaces are enough. The file must stay exactly as it was, spaces
    // included, because a valid id is not written again.
    user.getChildFile ("update-id.txt").replaceWithText (" 1234567890123456 ");
    RavuUpdater updater (setup());
    check (updater);
    EXPECT_EQ (user.getChildFile ("update-id.txt").loadFileAsString(), " 1234567890123456 ");
}

/** A download that goes wrong never becomes ready, and leaves no file behind. */
TEST_F (Updater, DownloadFailures)
{
    const auto package = elfPackage();
    const auto size = (juce::int64) package.getSize();
    auto notElf = package;
    // Only the head changes. The manifest is made from these altered bytes, so size and sha256
    // match and the ELF check is what fails.
    std::memcpy (notElf.getData(), "MZ\0\0", 4);

    // fileLeft tells whether the staged file is still there after the failure. It is true for the
    // "not ELF" row alone, whose file matches its manifest; the "missing" row after it also shows
    // that the next attempt clears such a leftover.
    struct Row { const char* name; std::function<void()> publishIt; juce::String logLine; bool fileLeft; };
    // The package has 1048909 bytes. A manifest stating 1048910 is found out once the whole file
    // has arrived, while one stating 1048908 stops the download as soon as it grows past that. The
    // sha256 stays correct in both rows, so the size is what refuses them.
    const Row rows[] {
        { "cut short", [&]
          {
              publish (package);
              root.getChildFile ("files/pkg/ravu.AppImage.length").replaceWithText (juce::String (size + 1000));
          },
          u ("받기 실패: 읽기 오류"), false },
        { "wrong size", [&] { publish (package, newBuild, "", size + 1); },
          u ("받은 파일이 매니페스트와 달라 지움: 크기가 다름 (받은 ") + juce::String (size) + u (", 매니페스트 ") + juce::String (size + 1) + ")", false },
        { "larger than stated", [&] { publish (package, newBuild, "", size - 1); },
          u ("받기 실패: 매니페스트의 크기(") + juce::String (size - 1) + u (" 바이트)보다 커서 멈춤"), false },
        { "wrong sha256", [&] { publish (package, newBuild, "", -1, juce::String::repeatedString ("0", 64)); },
          u ("받은 파일이 매니페스트와 달라 지움: sha256 이 다름 (받은 ") + sha256Of (package), false },
        { "not ELF", [&] { publish (notElf); }, u ("받기 실패: 1 MiB 보다 작거나 파일 머리가 다름"), true },
        { "missing", [&]
          {
              publish (package);
              root.getChildFile ("files/pkg/ravu.AppImage").deleteFile();
          },
          u ("받기 실패: HTTP 404"), false },
    };

    for (const auto& row : rows)
    {
        // Clears the whole served folder, because the .length file of the first row would
        // otherwise still lie beside the package in the rows after it.
        root.getChildFile ("files").deleteRecursively();
        row.publishIt();
        RavuUpdater updater (setup());
        check (updater);
        // The check must succeed in every row, so that the failure below belongs to the download.
        ASSERT_EQ (updater.state(), State::available) << row.name;
        acknowledge (updater);
        EXPECT_EQ (updater.state(), State::failed) << row.name;
        EXPECT_TRUE (updater.downloadAttempted.load()) << row.name;
        EXPECT_TRUE (updateLog().contains (row.logLine)) << row.name << "\n" << updateLog();
        EXPECT_EQ (staged().exists(), row.fileLeft) << row.name;
        // A failed updater must refuse to install even when a file is still lying in the staging
        // folder.
        EXPECT_FALSE (updater.launchInstaller()) << row.name;
    }
    EXPECT_TRUE (started.isEmpty());
}

/** The ready file is checked again, from the file it opens, just before it is used. */
TEST_F (Updater, FileChangedAfterDownloadIsRefused)
{
    const auto package = elfPackage();
    struct Row { const char* name; std::function<void (const juce::File&)> change; const char* reason; };
    const Row rows[] {
        { "one byte changed", [] (const juce::File& f)
          {
              juce::FileOutputStream out (f);
              // The stream opens an existing file at its end, so it has to move back to overwrite
              // a byte in place. The size stays the same and the sha256 alone can reveal the
              // change.
              out.setPosition (4000);
              out.writeByte ('x');
          },
          "설치 직전 확인 실패: sha256 이 다름 (지금 " },
        { "truncated", [] (const juce::File& f) { f.replaceWithText ("short"); }, "설치 직전 확인 실패: 크기가 다름 (지금 5, " },
        { "replaced by a link", [this] (const juce::File& f)
          {
              const auto copy = root.getChildFile ("copy.AppImage");
              f.moveFileTo (copy);
              // The link leads to an intact copy with the right size and hash, so the refusal must
              // come from opening a link at all.
              ASSERT_EQ (::symlink (copy.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
          },
          "설치 직전 확인 실패: 열 수 없음 (open " },
    };

    for (const auto& row : rows)
    {
        publish (package);
        RavuUpdater updater (setup());
        check (updater);
        acknowledge (updater);
        ASSERT_EQ (updater.state(), State::ready) << row.name;

        // The change falls between ready and launchInstaller, the time in which the updater has to
        // distrust what it checked after the download.
        row.change (staged());
        EXPECT_FALSE (updater.launchInstaller()) << row.name;
        EXPECT_EQ (updater.state(), State::failed) << row.name;
        EXPECT_TRUE (updateLog().contains (u (row.reason))) << row.name << "\n" << updateLog();
        EXPECT_TRUE (updateLog().contains (u (" → 지우고 실행하지 않음"))) << row.name;
        // exists follows links and would report a dangling one as absent, so the link itself is
        // asked about separately.
        EXPECT_FALSE (staged().exists() || staged().isSymbolicLink()) << row.name;
    }
    EXPECT_EQ (appImage.loadFileAsString(), "old program");
    EXPECT_TRUE (started.isEmpty());
}

/** A copy that a killed install left beside the AppImage is gone at the next start; the
    AppImage, a copy that a running install is still writing and the files of others stay. */
TEST_F (Updater, AnInstallKilledMidCopyLeavesNoPartialCopyAfterTheNextStart)
{
    const auto package = root.getChildFile ("new.AppImage");
    const auto bytes = elfPackage();
    ASSERT_TRUE (package.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto folder = appImage.getParentDirectory();
    // Lists what lies beside the AppImage, read afresh at each call.
    const auto others = [&]
    {
        juce::Array<juce::File> found;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            if (f != appImage)
                found.add (f);
        return found;
    };
    // A child that has ended and been waited for supplies a process id that no longer belongs to a
    // running process.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit (0);
    ASSERT_EQ (::waitpid (ended, nullptr, 0), ended);
    // Shaped like a partial copy of an ended process, but of notes.txt. A cleanup that looked only
    // at the process id would delete a file that is not the updater's.
    const auto othersPartial = folder.getChildFile (".notes.txt.new-" + juce::String ((int) ended) + "-1");
    ASSERT_TRUE (othersPartial.replaceWithText ("theirs"));

    int release = -1, status = -1;
    const auto killed = installCutAt64KiB (package, appImage, true, release);
    ASSERT_EQ (::waitpid (killed, &status, 0), killed);
    ::close (release);
    // Death by SIGXFSZ proves that the install was stopped in the middle of its copy and had no
    // chance to clean up after itself.
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << status;
    const auto left = others();
    // Just two files: the one planted above and the cut copy. Their order in the listing is not
    // fixed, so the cut one is found by leaving the other out.
    ASSERT_EQ (left.size(), 2);
    const auto cut = left[0] == othersPartial ? left[1] : left[0];
    EXPECT_TRUE (cut.getFileName().startsWith ("." + appImage.getFileName())) << cut.getFileName();
    EXPECT_EQ (cut.getSize(), 65536);

    int ready[2] {};
    ASSERT_EQ (::pipe (ready), 0);
    const auto running = installCutAt64KiB (package, appImage, false, release, ready[1]);
    ::close (ready[1]);
    char byte;
    // The byte says that the second install has reached the limit and is waiting. The parent has
    // closed its own write end, so if the child died early the read would return 0 and fail the
    // test instead of hanging.
    ASSERT_EQ (::read (ready[0], &byte, 1), 1);
    ::close (ready[0]);
    juce::File writing;
    // The remaining third file is the copy of the install that is still running.
    for (const auto& f : others())
        if (f != cut && f != othersPartial)
            writing = f;
    ASSERT_NE (writing, juce::File());

    {
        // Building the updater is enough for the cleanup: no check is started. The log must count
        // one file, the cut copy, since the held install is alive and its copy still in use.
        RavuUpdater next (setup());
        EXPECT_FALSE (cut.exists()) << cut.getFileName();
        EXPECT_TRUE (writing.existsAsFile());
        EXPECT_TRUE (othersPartial.existsAsFile());
        EXPECT_EQ (appImage.loadFileAsString(), "old program");
        EXPECT_TRUE (updateLog().contains (u ("중단된 설치가 남긴 임시 파일을 지움: 1개"))) << updateLog();
    }

    // The held install goes on, fails on the limit and removes its own copy.
    ::close (release);
    // With the pipe closed the handler returns, the copy fails on the limit and the child exits
    // with 0, its code for an install that reported a failure.
    ASSERT_EQ (::waitpid (running, &status, 0), running);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
    EXPECT_FALSE (writing.exists() || cut.exists());
    EXPECT_EQ (appImage.loadFileAsString(), "old program");
}

/** A staging folder that is not the user's own private folder is never used. */
TEST_F (Updater, ForeignStagingFolderIsRefused)
{
    publish (elfPackage());
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("keep").create());
    ASSERT_TRUE (staging.getParentDirectory().createDirectory());
    // The staging path is a link to another folder. Following it would put the download, and any
    // clearing of old files, into a place that is not the updater's.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), staging.getFullPathName().toRawUTF8()), 0);

    RavuUpdater updater (setup());
    check (updater);
    acknowledge (updater);
    EXPECT_EQ (updater.state(), State::failed);
    EXPECT_TRUE (updateLog().contains (u ("받기: 임시 폴더를 만들 수 없음 ") + staging.getFullPathName()));
    // Neither the folder behind the link nor the link itself may be touched, so the updater may
    // not repair the path by replacing it.
    EXPECT_TRUE (elsewhere.getChildFile ("keep").exists());
    EXPECT_TRUE (staging.isSymbolicLink());

    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to make";

    // Removes the link and not the folder it points to, so that a real folder can take its place.
    ASSERT_EQ (::unlink (staging.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (staging.getChildFile ("theirs").create());
    // This part runs as root, so an owner id other than 0 makes the folder someone else's.
    ASSERT_EQ (::chown (staging.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    RavuUpdater second (setup());
    check (second);
    acknowledge (second);
    EXPECT_EQ (second.state(), State::failed);
    EXPECT_TRUE (staging.getChildFile ("theirs").exists());
}

TEST (UpdateLog, RotatesAboveOneMebibyte)
{
    const auto folder = ravu::test::uniqueTempFolder ("ravu-update-log");
    ASSERT_TRUE (folder.createDirectory());
    const auto log = folder.getChildFile ("update.log");
    // One byte above 1 MiB, so the next line written must rotate the log first.
    ASSERT_TRUE (log.replaceWithText (juce::String::repeatedString ("x", 1048577)));

    ravu::update::writeUpdateLog (folder, u ("받기 끝"));
    // The old log moves over whole, and update.log starts again with just the new line.
    EXPECT_EQ (folder.getChildFile ("update.log.1").getSize(), 1048577);
    const auto line = log.loadFileAsString();
    EXPECT_TRUE (line.endsWith (u (" 받기 끝\r\n"))) << line;
    // "26 Dec 2026 5:05:09pm": day, month, year, then the 12-hour clock with seconds.
    EXPECT_TRUE (line.matchesWildcard ("* * * *:??:???m *", false)) << line;
    // This test has no fixture to clean up after it, so it removes its own folder.
    folder.deleteRecursively();
}

} // namespace
