/*
 * Runs simulated room members inside the process, each with its own engine, server connection and
 * thread feeding it silence. join() creates a peer, which enters the room's group once the server
 * accepts it; keepOnly() destroys those no longer wanted.
 */
#include "ui/dev/DemoPeers.h"

#include "engine/host/CorvelEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace ravu::ui::dev
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
} // namespace

struct DemoPeers::Peer : core::Engine::Listener
{
    Peer (const juce::String& id, const core::RoomConnection& c) : userId (id), room (c)
    {
        // The engine is prepared before the thread starts calling process(), and the listener is
        // added before connecting so that the connection result is not missed.
        engine.prepare (sampleRate, blockSize);
        blocks = std::thread ([this] { juce::Thread::setCurrentThreadName ("RAVU demo peer"); playSilence(); });
        engine.addListener (this);
        engine.setAllowedPeers ({}, false);
        engine.connectServer (room.aooHost, room.aooPort, userId, {});
    }

    ~Peer() override
    {
        engine.removeListener (this);
        engine.disconnectServer();
        playing = false;
        // The thread uses the engine and the flag, so it must end before the members are
        // destroyed. Destroying a std::thread that is still joinable would terminate the program.
        blocks.join();
    }

    /** Feeds the engine silent blocks at the device's pace; its sends ride on them. */
    void playSilence()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        // 128 frames at 48000 Hz last 2666.67 microseconds, truncated to 2666.
        const auto period = std::chrono::microseconds ((int64_t) (blockSize * 1.0e6 / sampleRate));
        auto due = std::chrono::steady_clock::now();
        while (playing)
        {
            buffer.clear();
            engine.process (buffer, 1);
            // Advancing an absolute deadline keeps processing time from adding to the period;
            // after a late block the next ones catch up.
            due += period;
            std::this_thread::sleep_until (due);
        }
    }

    void serverConnected (bool ok, const juce::String&) override
    {
        if (ok)
            engine.joinGroup (room.groupName, room.groupPassword);
    }
    void serverDisconnected (bool, const juce::String&) override {}
    void groupJoined (bool, const juce::String&, const juce::String&) override {}
    void groupLeft (const juce::String&) override {}
    void peerJoined (const juce::String&) override {}
    void peerJoinFailed (const juce::String&) override {}
    void peerLeft (const juce::String&) override {}

    const juce::String userId;
    const core::RoomConnection room;
    engine::CorvelEngine engine { engine::CorvelEngine::Options {} };
    std::atomic<bool> playing { true };
    std::thread blocks;
};

DemoPeers::DemoPeers() = default;
DemoPeers::~DemoPeers() = default;

// A user id that is already present keeps its peer, even if another room is passed.
void DemoPeers::join (const juce::String& userId, const core::RoomConnection& room)
{
    for (const auto& p : peers)
        if (p->userId == userId)
            return;
    peers.push_back (std::make_unique<Peer> (userId, room));
}

// Erasing a peer waits for its thread to finish. An empty list removes them all.
void DemoPeers::keepOnly (const juce::StringArray& userIds)
{
    peers.erase (std::remove_if (peers.begin(), peers.end(), [&userIds] (const auto& p) { return ! userIds.contains (p->userId); }),
                 peers.end());
}

} // namespace ravu::ui::dev
