/*
 * Drives the update from check to restart. ensureChecked and acknowledge turn the current state
 * into a request, request starts the thread, and run checks, downloads or does both, moving the
 * state to available, upToDate, ready or failed. A finished download sets ready and then reaches
 * onReady through the asynchronous update; launchInstaller accepts only ready, checks the file
 * again, replaces the AppImage and starts it. The lock guards the state, request, manifest and
 * file shared by the threads, and is not held during transfers and installs.
 */
#include "update/RavuUpdater.h"
#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"

#include "core/base/AppLog.h"
#include "update/LockedFile.h"
#include "update/PackageFile.h"
#include "update/UpdateCheck.h"
#include "update/UpdateLog.h"
#include "update/UpdatePlatform.h"

namespace ravu
{

using core::text::utf8;

namespace
{
enum RequestKind { checkOnly = 1, downloadOnly = 2, checkAndDownload = 3 };

constexpr int manifestConnectTimeoutMs = 10000;
constexpr int packageConnectTimeoutMs = 15000;
} // namespace

// Gathers what the updater takes from the running system, so the constructor that takes a Setup
// can work with other folders, keys and start function.
RavuUpdater::Setup RavuUpdater::Setup::builtIn()
{
    Setup s;
    s.standalone = isAvailable();
    s.ownBuild = buildNumber();
    s.osVersion = update::osVersionName();
    s.keys = update::trustedKeys();
    s.downloadBase = update::downloadBase();
    s.userFolder = core::userFolder();
    s.logsFolder = core::logsFolder();
    s.stagingFolder = update::stagingFolder();
    s.appImage = update::runningAppImage();
    s.start = update::startAfterExit;
    return s;
}

RavuUpdater::RavuUpdater() : RavuUpdater (Setup::builtIn()) {}

RavuUpdater::RavuUpdater (Setup s) : juce::Thread ("RAVU updater"), setup (std::move (s))
{
    // A kill during an earlier install leaves the AppImage's size again beside it, for good.
    if (setup.standalone)
        if (const int removed = update::removeInterruptedInstalls (setup.appImage); removed > 0)
            updateLog (utf8 ("중단된 설치가 남긴 임시 파일을 지움: ") + juce::String (removed) + utf8 ("개"));
}

RavuUpdater::~RavuUpdater()
{
    cancelPendingUpdate();
    signalThreadShouldExit();
    // Every transfer and file step checks the stop request, so this wait is short; the thread
    // is never killed.
    waitForThreadToExit (-1);
}

bool RavuUpdater::isAvailable()
{
    // JUCE sets createInstance in the start-up code of an application, so it stays null in a
    // plug-in loaded by a host.
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

int32_t RavuUpdater::buildNumber()
{
    return RAVU_BUILD_NUMBER;
}

void RavuUpdater::setForced (bool isForced)
{
    const juce::ScopedLock sl (lock);
    forced = isForced;
}

RavuUpdater::State RavuUpdater::state() const
{
    const juce::ScopedLock sl (lock);
    return currentState;
}

// Returns 1 only when a download is ready to install. Otherwise it answers 0 at once and, unless
// the state is checking or downloading, asks for a new check, also after a failed one or when an
// update is already known.
int RavuUpdater::ensureChecked()
{
    const auto s = state();
    if (s == State::ready)
        return 1;
    if (s != State::checking && s != State::downloading)
        request (checkOnly, State::checking);
    return 0;
}

void RavuUpdater::acknowledge()
{
    progress = 0.0f;
    // An available update already has its manifest in memory, so downloading is enough; after a
    // failure the whole path from the check runs again. Other states get only the progress reset.
    const auto s = state();
    if (s == State::available && ! canInstall())
    {
        updateLog (utf8 ("받기: ") + cannotInstallText());
        // The update pages say why only for a failed update.
        setState (State::failed);
    }
    else if (s == State::available)
        request (downloadOnly, State::downloading);
    else if (s == State::failed)
        request (checkAndDownload, State::checking);
}

void RavuUpdater::request (int kind, State newState)
{
    // A request made while the thread still runs is dropped, not queued, and the state stays as it
    // is.
    if (! setup.standalone || isThreadRunning())
        return;

    {
        // Kind and state are set before the thread starts: run reads the kind first, and a second
        // ensureChecked already sees checking.
        const juce::ScopedLock sl (lock);
        requestKind = kind;
        currentState = newState;
    }
    sendChangeMessage();
    startThread();
}

void RavuUpdater::setState (State newState)
{
    {
        const juce::ScopedLock sl (lock);
        currentState = newState;
    }
    sendChangeMessage();
}

void RavuUpdater::run()
{
    int kind = 0;
    {
        const juce::ScopedLock sl (lock);
        kind = requestKind;
    }

    downloadAttempted = kind != checkOnly;
    if (kind == downloadOnly)
        blockReason = 0;

    if (kind == checkOnly || kind == checkAndDownload)
    {
        if (! check())
            return setState (State::failed);
        // check has left the state at available or upToDate. Returning here keeps it, so an update
        // that cannot be installed stays available without being downloaded.
        if (kind == checkOnly || state() != State::available || ! canInstall())
            return;
        setState (State::downloading);
    }

    if (download())
    {
        // ready must be set first, since launchInstaller refuses any other state, in case onReady
        // calls it.
        setState (State::ready);
        triggerAsyncUpdate();
    }
    else if (! threadShouldExit())
        setState (State::failed);
}

void RavuUpdater::handleAsyncUpdate()
{
    if (onReady)
        onReady();
}

juce::StringArray RavuUpdater::readRevokedKeys()
{
    juce::StringArray lines;
    setup.userFolder.getChildFile ("app-update-revoked-keys.txt").readLines (lines);
    lines.trim();
    lines.removeEmptyStrings();

    juce::String message;
    const auto revoked = update::applyRevocations ({}, lines, setup.keys, message);
    if (message.isNotEmpty())
        updateLog (utf8 ("기억한 폐기 키 파일: ") + message);
    return revoked;
}

juce::String RavuUpdater::readInstallId()
{
    const auto file = setup.userFolder.getChildFile ("update-id.txt");
    auto id = file.loadFileAsString().trim();
    // A missing, empty or cut-off file is replaced by a new UUID of 32 hex digits, long enough to
    // be kept next time. If saving fails, the id still serves this check and the next check makes
    // another.
    if (id.length() < 16)
    {
        id = juce::Uuid().toString();
        core::makePrivateFolder (setup.userFolder);
        if (const int err = core::atomicfile::replace (file, id, 0644); err != 0)
            updateLog (utf8 ("확인: 설치 ID를 저장하지 못함 (") + core::atomicfile::errorText (err) + ")");
    }
    return id;
}

bool RavuUpdater::check()
{
    bool isForced = false;
    {
        const juce::ScopedLock sl (lock);
        isForced = forced;
    }

    const auto remembered = readRevokedKeys();
    auto request = update::makeRequest (setup.platform, setup.ownBuild, setup.osVersion, readInstallId(), remembered, isForced);
    request.downloadBase = setup.downloadBase;
    // The last argument of the fetch function is unused; the connection time-out is the constant
    // above, and the stop test lets the destructor end a transfer early.
    const auto result = update::fetchManifest (request, setup.keys, [this] (const juce::String& url, int redirects, size_t limit, int)
    {
        return update::httpGet (url, redirects, limit, manifestConnectTimeoutMs, [this] { return threadShouldExit(); });
    });

    auto line = utf8 ("확인 (빌드 ") + juce::String (setup.ownBuild) + ", " + request.platform + ", " + request.channel;
    if (request.osVersion.isNotEmpty())
        line << ", OS " << request.osVersion;
    if (isForced)
        line << utf8 (", 강제");
    updateLog (line + ")");
    for (const auto& entry : result.log)
        updateLog (utf8 ("확인: ") + entry);

    // Stored before the result.ok test, so ids to remember are kept even when the check counts as
    // failed. The file is rewritten whole, old ids first, because replace is given the full
    // content.
    if (! result.toRemember.isEmpty())
    {
        juce::String text;
        for (const auto& id : remembered)
            text << id << "\r\n";
        for (const auto& id : result.toRemember)
            text << id << "\r\n";
        core::makePrivateFolder (setup.userFolder);
        if (const int err = core::atomicfile::replace (setup.userFolder.getChildFile ("app-update-revoked-keys.txt"), text, 0644); err != 0)
            updateLog (utf8 ("확인: 폐기된 키를 기억하지 못함 (") + core::atomicfile::errorText (err) + ")");
    }

    const bool blocked = result.available && ! canInstall();
    {
        // Set as a pair under one lock, so download cannot combine the source of one check with
        // the manifest of another.
        const juce::ScopedLock sl (lock);
        source = result.source;
        manifest = result.manifest;
    }
    // Too old a system takes precedence: it gives 2 even when blocked is also true, blocked alone
    // gives 1, and neither gives 0.
    blockReason = result.osTooOld ? 2 : (blocked ? 1 : 0);

    if (! result.ok)
        return false;

    latestBuild = result.build;
    if (result.available)
        updateLog (utf8 ("확인: 새 빌드 ") + juce::String (result.build) + utf8 (" 받을 수 있음"));
    else
        updateLog (utf8 ("확인: 받을 새 빌드 없음"));
    if (blocked)
        updateLog (utf8 ("확인: ") + cannotInstallText());

    setState (result.available ? State::available : State::upToDate);
    return true;
}

bool RavuUpdater::download()
{
    const auto folder = setup.stagingFolder;
    if (const auto reason = update::prepareStagingFolder (folder); reason.isNotEmpty())
    {
        updateLog (utf8 ("받기: 임시 폴더를 만들 수 없음 ") + folder.getFullPathName() + " (" + reason + ")");
        return false;
    }

    int from = 0;
    update::Package package;
    {
        const juce::ScopedLock sl (lock);
        from = source;
        package = manifest.package;
    }
    const auto target = folder.getChildFile ("RAVU-Installer-" + juce::String (latestBuild.load()) + ".AppImage");

    if (from != update::sourceDownloadHost)
    {
        updateLog (utf8 ("받기: 검증된 매니페스트가 없음"));
        return false;
    }

    updateLog (utf8 ("받기: 출처 ") + update::sourceName (from) + " " + package.url);
    const auto reason = update::downloadTo (package.url, target, package.size, packageConnectTimeoutMs,
                                            [this] { return threadShouldExit(); },
                                            [this, size = package.size] (juce::int64 bytes)
    {
        // A size below 1 gives -1 for an unknown fraction. Otherwise listeners hear of steps of at
        // least 0.01: for 200,000,000 bytes that is about every 2,000,000 bytes instead of at each
        // block.
        const float fraction = size < 1 ? -1.0f : (float) ((double) bytes / (double) size);
        // The last step is always shown, however small, so a finished download reads 1.
        if (std::abs (fraction - progress.load()) >= 0.01f || fraction < 0.0f || bytes == size)
        {
            progress = fraction;
            sendChangeMessage();
        }
    });
    if (reason.isNotEmpty())
    {
        updateLog (utf8 ("받기 실패: ") + reason);
        return false;
    }

    if (const auto mismatch = update::verifyDownloaded (target, package); mismatch.isNotEmpty())
    {
        target.deleteFile();
        updateLog (utf8 ("받은 파일이 매니페스트와 달라 지움: ") + mismatch);
        return false;
    }
    updateLog (utf8 ("받기: 크기·sha256 이 매니페스트와 같음 (") + juce::String (package.size) + utf8 (" 바이트, ")
               + package.sha256.substring (0, 16) + utf8 ("…)"));

    char head[4] {};
    juce::FileInputStream input (target);
    // The digest only shows that this is the file the manifest names; the header test also refuses
    // a correctly listed file of the wrong type.
    if (target.getSize() < update::minPackageBytes || ! input.openedOk() || input.read (head, sizeof (head)) != (int) sizeof (head)
        || ! update::hasElfHeader (head, sizeof (head)))
    {
        updateLog (utf8 ("받기 실패: 1 MiB 보다 작거나 파일 머리가 다름"));
        return false;
    }

    updateLog (utf8 ("받기 끝: build ") + juce::String (latestBuild.load()) + utf8 (", 설치 준비됨"));
    const juce::ScopedLock sl (lock);
    downloadedFile = target;
    return true;
}

bool RavuUpdater::launchInstaller()
{
    juce::File file;
    update::Package package;
    {
        const juce::ScopedLock sl (lock);
        if (currentState != State::ready)
            return false;
        file = downloadedFile;
        package = manifest.package;
    }

    // The same open file serves the check and the replacement, so it must stay in scope until
    // replaceFile returns.
    update::LockedFile locked (file);
    const auto reason = locked.isOpen() ? update::verifyBeforeLaunch (locked, package)
                                        : utf8 ("열 수 없음 (") + locked.error() + ")";
    if (reason.isNotEmpty())
    {
        locked.close();
        const bool deleted = file.deleteFile();
        updateLog (utf8 ("설치 직전 확인 실패: ") + reason
                   + (deleted ? utf8 (" → 지우고 실행하지 않음") : utf8 (" → 실행하지 않음 (지우지 못함)")));
        downloadAttempted = true;
        setState (State::failed);
        return false;
    }
    updateLog (utf8 ("설치 직전 확인: 크기·sha256·ELF 가 매니페스트와 같음 (연 채로 실행)"));

    if (const auto failure = update::replaceFile (locked, package, setup.appImage); failure.isNotEmpty())
    {
        updateLog (utf8 ("설치 실패: ") + setup.appImage.getFullPathName() + utf8 (" 을 바꾸지 못함 (") + failure + ")");
        downloadAttempted = true;
        setState (State::failed);
        return false;
    }

    if (! setup.start || ! setup.start (setup.appImage))
    {
        updateLog (utf8 ("설치 프로그램을 실행하지 못함"));
        // The state stays ready, so launchInstaller can be called again; it then repeats the check
        // and the replacement before it tries to start the AppImage.
        setState (State::ready);
        return false;
    }

    updateLog (utf8 ("설치 프로그램 실행 (AppImage 바꿈), 앱을 끈다"));
    return true;
}

bool RavuUpdater::canInstall() const
{
    // A folder the user cannot write in would only fail the install after the whole download.
    return setup.appImage != juce::File() && update::canReplace (setup.appImage);
}

// Tests in the same order as canInstall: first whether there is an AppImage at all, then its
// folder. The text holds only when canInstall is false.
juce::String RavuUpdater::cannotInstallText() const
{
    if (setup.appImage == juce::File())
        return utf8 ("AppImage 로 실행하지 않아 받거나 설치하지 않음");
    return utf8 ("AppImage 가 있는 폴더에 쓸 수 없어 받거나 설치하지 않음 (") + setup.appImage.getParentDirectory().getFullPathName() + ")";
}

void RavuUpdater::updateLog (const juce::String& text)
{
    update::writeUpdateLog (setup.logsFolder, text);
}

} // namespace ravu
