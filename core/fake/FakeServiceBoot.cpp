/*
 * Brings the fake service up in a fixed order: random seed, own jam server, fake server, seed
 * world, then the saved accounts. The constructor does all of this, and from then on the fake's
 * change callback drives saveFakeState. A run with a test login stops after the seed world and
 * never installs that callback. The helpers at the top turn the configuration into the fake's
 * options and the JSON texts into values, with a void value standing for unreadable text.
 */
#include "core/fake/FakeServiceBoot.h"

#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/DamagedFile.h"
#include "core/base/Json.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"
#include "core/fake/FakeSeeds.h"

#include <sys/stat.h>

namespace ravu::core
{

namespace
{
const char* const logTag = "fake";

// The people of the showcase world that its jam and chat scenes leave out of the rooms.
const juce::StringArray& showcaseFixedPeople()
{
    static const juce::StringArray ids { "u_show_01", "u_show_02", "u_show_03", "u_show_04", "u_show_05", "u_show_06" };
    return ids;
}

uint32_t seedOf (const FakeServiceConfig& c)
{
    if (c.fakeSeed != 0)
        return c.fakeSeed;
    // The cast keeps the low 32 bits of the clock. A zero becomes 1, because a logged 0 given back
    // as the configured seed would mean "take the clock" and not repeat the run.
    const auto clock = static_cast<uint32_t> (juce::Time::currentTimeMillis());
    return clock != 0 ? clock : 1u;
}

/** Starts the development world's own jam server unless "fake-aoo" named one: on the configured
    port, else on any free one (another program or a test holds it). */
void startOwnJamServer (jamnet::Server& server, const FakeServiceConfig& c)
{
    if (c.fakeAooGiven)
        return;
    const auto error = server.start (c.fakeAooPort);
    // The first error is kept when the second attempt succeeds, so both log lines below can name
    // why the configured port failed.
    if (! error.empty() && ! server.start (0).empty())
    {
        AppLog::write (logTag, text::utf8 ("개발용 잼 서버를 열지 못함: ") + juce::String (error));
        return;
    }
    auto line = text::utf8 ("개발용 잼 서버: 127.0.0.1:") + juce::String (server.port());
    if (! error.empty())
        line << text::utf8 (" (포트 ") << c.fakeAooPort << text::utf8 (" 사용 중: ") << juce::String (error) << ")";
    AppLog::write (logTag, line);
}

FakeRavuServer::Options optionsOf (const FakeServiceConfig& c, uint32_t seed, const jamnet::Server& ownJamServer)
{
    FakeRavuServer::Options o;
    o.latencyMs = c.fakeLatencyMs;
    // A positive port means the own server is listening, so its address goes out; otherwise the
    // configured host and port are used together.
    o.aooHost = ownJamServer.port() > 0 ? juce::String ("127.0.0.1") : c.fakeAooHost;
    o.aooPort = ownJamServer.port() > 0 ? ownJamServer.port() : c.fakeAooPort;
    o.script = c.fakeScript;
    o.speed = c.fakeSpeed;
    o.autoAccept = c.fakeAutoAccept;
    o.seed = seed;
    return o;
}

juce::var parsed (const juce::String& text)
{
    juce::var value;
    return parseJson (text, value).wasOk() ? value : juce::var();
}
} // namespace

juce::var showcaseSeed (const juce::String& scene)
{
    auto seed = parsed (fakeseeds::showcaseSeedText());
    if (! seed.isObject() || (scene != "jam" && scene != "chat"))
        return seed;

    // The object behind the value is shared, so this and the removals below change the seed that
    // is returned.
    seed.getDynamicObject()->setProperty ("friends", seed.getProperty ("jam_friends", {}));
    if (auto* rooms = seed.getProperty ("rooms", {}).getArray())
        for (auto& room : *rooms)
            if (auto* members = room.getProperty ("members", {}).getArray())
                members->removeIf ([] (const juce::var& m) { return showcaseFixedPeople().contains (m.toString()); });

    return seed;
}

// The initialisers rely on the declaration order of the members: the seed and the jam server exist
// before the fake. The comma expression starts the jam server first, since optionsOf reads the
// port it got.
FakeServiceBoot::FakeServiceBoot (Scheduler& scheduler, const FakeServiceConfig& config, const juce::File& settingsFolder)
    : seed (seedOf (config)),
      fakeServer ((startOwnJamServer (jamServer, config), std::make_unique<FakeRavuServer> (scheduler, optionsOf (config, seed, jamServer)))),
      fakeStateFile (settingsFolder.getChildFile ("RAVUFakeServer.json"))
{
    AppLog::write (logTag, text::utf8 ("가짜 서버 난수 시드: ") + juce::String (seed));
    // Loaded ahead of the test-login return, so those runs have a world too.
    fakeServer->loadSeed (config.showcase.isNotEmpty() ? showcaseSeed (config.showcase) : parsed (fakeseeds::defaultSeedText()));

    if (config.fakeLogin.isNotEmpty())
    {
        AppLog::write (logTag, text::utf8 ("테스트 계정으로 시작: 가짜 서버 상태 파일을 읽지도 쓰지도 않음"));
        return;
    }

    if (config.fakeReset)
    {
        // Deleted before the existence check, so a successful reset continues as a first run.
        fakeStateFile.deleteFile();
        AppLog::write (logTag, text::utf8 ("개발 옵션으로 가짜 서버 계정을 지우고 시작"));
    }

    if (fakeStateFile.existsAsFile())
    {
        // Size and time are taken before the file may be set aside, so the log describes the file
        // that was read.
        const auto size = fakeStateFile.getSize();
        const auto modified = fakeStateFile.getLastModificationTime();
        const auto state = parsed (fakeStateFile.loadFileAsString());
        fakeServer->loadState (state);

        if (! state.isObject())
        {
            // Set aside rather than overwritten by the next save, so nothing in it is lost.
            const auto aside = damagedfile::setAside (fakeStateFile);
            if (aside != juce::File())
                AppLog::write (logTag, text::utf8 ("읽지 못한 가짜 서버 상태 파일을 따로 둠: ") + aside.getFileName());
        }

        AppLog::write (logTag, text::utf8 ("가짜 서버 상태 읽음: ") + juce::String (size) + text::utf8 (" 바이트, 수정 ")
                                   + modified.formatted ("%Y-%m-%d %H:%M:%S")
                                   + (state.isObject() ? juce::String() : text::utf8 (" (내용을 읽지 못함: 계정 없이 시작)")));
    }
    else
        AppLog::write (logTag, text::utf8 ("가짜 서버 상태 파일 없음 (처음 실행이거나 지워짐)"));

    // Installed last, so nothing reported while the seed and the old state load can overwrite the
    // file before it has been read or set aside.
    fakeServer->onStateChanged = [this] (const juce::var& state) { saveFakeState (state); };
}

FakeServiceBoot::~FakeServiceBoot()
{
    // The file member is declared after the fake and so destroyed before it; a change reported
    // during the fake's destruction must not reach saveFakeState.
    fakeServer->onStateChanged = nullptr;
}

std::unique_ptr<InProcessService> FakeServiceBoot::make (Scheduler& scheduler, const FakeServiceConfig& config,
                                                         const juce::File& settingsFolder)
{
    return std::make_unique<FakeServiceBoot> (scheduler, config, settingsFolder);
}

juce::String FakeServiceBoot::signUpTestAccount (const juce::String& username, juce::String& failure)
{
    return fakeServer->signUpTestAccount (username, failure);
}

bool FakeServiceBoot::saveFakeState (const juce::var& state)
{
    bool ok = makePrivateFolder (fakeStateFile.getParentDirectory()) == 0;
    if (ok)
    {
        // The file holds password hashes and sign-in tokens: only the user may read it.
        ok = atomicfile::replace (fakeStateFile, juce::JSON::toString (state, false, 15), 0600) == 0;
    }

    if (! ok)
        AppLog::write (logTag, text::utf8 ("가짜 서버 상태 저장 실패: ") + fakeStateFile.getFullPathName()
                                   + text::utf8 (" → 다음 실행 때 로그인이 풀릴 수 있습니다"));
    else if (fakeSaveFailed)
        AppLog::write (logTag, text::utf8 ("가짜 서버 상태 저장이 다시 됨"));

    // Remembered so that the first success after a failure is logged once, while ordinary saves
    // stay silent.
    fakeSaveFailed = ! ok;
    return ok;
}

} // namespace ravu::core
