#include "UiHost.h"

#include "engine/MessagePump.h"
#include "core/fake/FakeServiceBoot.h"
#include "engine/host/CorvelEngine.h"
#include "support/TempFolder.h"
#include "support/TimeFactor.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/Avatars.h"

#include <cstdlib>
#include <ctime>

namespace ravu::test
{

UiHost::UiHost (Options options) : settings (uniqueTempFolder ("ravu-ui-host"))
{
    ::setenv ("TZ", "UTC", 1);
    ::tzset();
    // Folds jump to their end, so a picture never catches one part-way.
    ::setenv ("RAVU_REDUCE_MOTION", "1", 1);

    core::CoreConfig config;
    config.server = core::ServerPreset::fake();
    config.inProcessServiceMaker = core::FakeServiceBoot::make;
    config.settingsFolder = settings;
    config.isPlugin = options.plugin;
    config.wallClock = options.wallClock;
    config.programServices = options.programServices;
    core::DevOptions dev { { "fake-login", "" }, { "fake-seed", juce::String (seed) }, { "fake-script", "0" },
                           { "fake-latency", "1" } };
    if (options.corvel && ! options.ownJamServer)
    {
        if (options.jamServerPort <= 0)
            jamServer = std::make_unique<jamnet::test::JamServerProcess>();
        dev["fake-aoo"] = "127.0.0.1:" + juce::String (jamServer != nullptr ? jamServer->port() : options.jamServerPort);
    }
    else if (! options.corvel)
        dev["fake-aoo"] = "127.0.0.1:1"; // no jam server: nothing measured, so pictures hold no round trip of the moment
    core::applyDevOptions (config, dev);
    coreRoot = std::make_unique<core::RavuCore> (config);

    core::JamSession::Config jamConfig;
    jamConfig.dataFolder = settings.getChildFile ("logs");
    jamConfig.savePrefs = options.saveJamPrefs;
    if (options.corvel)
        coreRoot->attachEngine (std::make_unique<engine::CorvelEngine> (engine::CorvelEngine::Options {}), std::move (jamConfig));
    else
    {
        auto engine = std::make_unique<ScriptedEngine>();
        scripted = engine.get();
        coreRoot->attachEngine (std::move (engine), std::move (jamConfig));
    }

    photos = std::make_unique<ui::CorePhotoSource> (*coreRoot->photoCache());
    ui::avatars::bindPhotoCache (photos.get());

    coreRoot->start();
    const auto& state = coreRoot->appStore().state();
    isReady = manager.ready() && settle ([&]
    {
        return coreRoot->authController()->getStep() == core::AuthController::Step::home
               && state.realtimeState == core::Realtime::Connected && ! state.friends.empty();
    });
}

UiHost::~UiHost()
{
    if (window != nullptr)
        window->clearContentComponent();
    queueWake.reset();
    window.reset();
    ui::avatars::bindPhotoCache (nullptr);
    photos.reset();
    coreRoot.reset();
    jamServer.reset();
    settings.deleteRecursively();
}

void UiHost::refuse (const juce::String& method, const juce::String& path, int status, core::ErrorCode code)
{
    fake().respondOverride = [=] (const core::HttpRequest& r) -> std::optional<core::HttpResponse> {
        if (r.method != method || r.path != path)
            return std::nullopt;
        return core::HttpResponse { status, status == 0 ? juce::var() : core::toJson (core::ApiError (code)) };
    };
}

bool UiHost::settle (const std::function<bool()>& done, int patienceMs)
{
    // Two quiet passes in a row: the fake answers after a millisecond and photos come in fours.
    int quiet = 0;
    return pumpMessagesUntil ([&]
    {
        if (placing && (shown == nullptr || onScreen()))
            placing = false;
        const bool idle = photos == nullptr || photos->cache.downloadsRunning() == 0;
        quiet = ! placing && idle && done() ? quiet + 1 : 0;
        return quiet >= 3;
    }, patienceMs);
}

bool UiHost::show (juce::Component& component, int width, int height)
{
    place (component, width, height);
    return settle();
}

void UiHost::place (juce::Component& component, int width, int height)
{
    if (window == nullptr)
    {
        window = std::make_unique<juce::ResizableWindow> ("Ravu", juce::Colours::white, false);
        window->addToDesktop();
        queueWake = std::make_unique<winframe::QueuedEventWake> (*window);
    }
    shown = &component;
    // The real pointer rests outside the window, so no control shows its hover look.
    juce::Desktop::setMousePosition ({ 5, 5 });
    component.setSize (width, height);
    window->setContentNonOwned (&component, true);
    window->setTopLeftPosition (40, 40);
    window->setVisible (true);
    window->toFront (true);
    // The window manager hands the window the keyboard a while after it maps it; a control asking
    // for the keyboard before that is refused. The display says so before the framework has read
    // the focus event that gives a control of the window the keyboard (and its caret), so settle()
    // waits for both.
    placing = true;
}

bool UiHost::onScreen() const
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return shown != nullptr && shown->isShowing() && peer != nullptr && peer->isFocused() && window->hasKeyboardFocus (true);
}

juce::Image UiHost::picture()
{
    if (shown == nullptr)
        return {};
    // Painting asks for the photos it draws, which arrive and decode a little later: paint
    // until two paints a moment apart agree.
    juce::Image last;
    for (int pass = 0; pass < 8; ++pass)
    {
        settle();
        pumpMessagesUntil ([] { return false; }, 60);
        auto image = shown->createComponentSnapshot (shown->getLocalBounds(), true, 1.0f);
        if (last.isValid() && comparePictures (image, last).differingPixels == 0)
            return image;
        last = image;
    }
    return last;
}

juce::Image UiHost::pictureLike (const juce::String& reference, PictureComparison::Bounds bounds)
{
    auto image = picture();
    for (const auto until = deadlineIn (std::chrono::seconds (5)); ! matchesPicture (image, reference, bounds) && std::chrono::steady_clock::now() < until;)
        image = picture();
    return image;
}

bool UiHost::enterOwnRoom (const juce::String& title)
{
    core::RoomCreate room;
    room.type = "private";
    room.title = title;
    room.capacity = 4;
    bool answered = false;
    coreRoot->homeController()->createRoom (room, [&] (core::Result<core::RoomDetail>) { answered = true; });
    return settle ([&] { return answered && coreRoot->appStore().state().currentRoom.has_value(); });
}

} // namespace ravu::test
