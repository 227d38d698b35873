/*
 * Lets a test drive an audio handle block by block on its own thread, with the network side played
 * by hand. The usual path is open for a slot, deliver for frames into the receive ring, process
 * for a device block and takeSent for what was encoded. The commands that the control handle
 * queues for the receive and send sides have no reader here, so the rig takes them out itself.
 * Slot generations noted by open are stamped on delivered frames.
 */
#pragma once
// An engine's audio handle wired to a control handle, with the receive ring's producer and the
// send ring's consumer in the test's hands: frames can be queued as the receive side would and
// the encoded frames read as the send side would.
#include "ControlHandle.h"
#include "rt/audio/AudioHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace corvel::test {

inline constexpr std::uint64_t kOwnPeer = 0xA11CE;

// A 16-bit PCM payload whose every sample is round(value x 32767).
inline std::vector<std::uint8_t> pcmPayload (float value, unsigned channels)
{
    // 240 bytes per channel are 120 samples of two bytes.
    std::vector<std::uint8_t> p (240 * channels);
    // The value has to lie within -1 to 1 to fit 16 bits. 0.5 gives 16383.5, rounded to 16384 and
    // stored as 00 40; -1 gives -32767, stored as 01 80.
    const auto s = static_cast<std::uint16_t> (static_cast<std::int16_t> (std::lround (value * 32767.0f)));
    for (std::size_t i = 0; i < p.size() / 2; ++i)
    {
        // The low byte goes first, whatever the byte order of the machine.
        p[2 * i] = std::uint8_t (s & 0xFF);
        p[2 * i + 1] = std::uint8_t (s >> 8);
    }
    return p;
}

struct AudioRig
{
    static AudioSettings settingsAt (std::uint32_t rate, std::uint32_t block = 256)
    {
        AudioSettings s;
        s.sampleRate = rate;
        s.maxBlock = block;
        return s;
    }

    // Wires the two handles together. A constructor cannot use ASSERT, so a failed build is
    // recorded as a test failure and leaves audio and control null; the other methods need both.
    explicit AudioRig (const AudioSettings& settings = settingsAt (48000))
    {
        auto built = AudioHandle::build (settings);
        if (! built.ok())
        {
            ADD_FAILURE() << built.error().describe();
            return;
        }
        audio = built.take();
        auto receiveCommandRing = makeRing<SlotCommand> (kReceiveCommandRingEntries);
        auto sendCommandRing = makeRing<SlotCommand> (kSendCommandRingEntries);
        auto eventRing = makeRing<EventRecord> (kEventRingEntries);
        // Each ring is split: the control handle gets one end below and the rig keeps the other,
        // which a network thread would hold.
        receiveCommands = receiveCommandRing.consumer;
        sendCommands = sendCommandRing.consumer;
        events = eventRing.producer;
        network = std::make_shared<NetworkBlock>();
        ControlWiring wiring;
        wiring.ownPeerId = kOwnPeer;
        wiring.control = audio->state().controlProducer;
        wiring.receiveCommands = receiveCommandRing.producer;
        wiring.sendCommands = sendCommandRing.producer;
        wiring.events = eventRing.consumer;
        wiring.mix = audio->mixBlock();
        wiring.network = network;
        wiring.sendOpus = settings.sendOpus;
        wiring.sendChannels = settings.sendChannels;
        control = std::make_unique<ControlHandle> (std::move (wiring));
        received = audio->state().receiveProducer;
        sent = audio->state().sendConsumer;
    }

    MixBlock& mix() { return *audio->mixBlock(); }

    // Opens a slot for `peer`; the audio thread takes it at its next block.
    std::uint32_t open (std::uint64_t peer, std::uint32_t latency = 4, std::uint32_t mode = CORVEL_BUFFER_FIXED)
    {
        std::uint32_t slot = 0, generation = 0;
        EXPECT_EQ (control->openSlot (peer, latency, mode, slot, generation), ControlResult::ok);
        generations[slot] = generation;
        drainCommands();
        return slot;
    }

    void drainCommands()
    {
        SlotCommand c;
        // The send ring is tried only when the receive ring is empty, and the loop ends once both
        // are.
        while (receiveCommands.pop (c) || sendCommands.pop (c)) {}
    }

    // Returns false when the ring has no free entry, in which case nothing is queued.
    bool deliver (std::uint32_t slot, std::uint64_t sequence, const std::vector<std::uint8_t>& payload,
                  unsigned channels, bool opus = false, bool newStream = false)
    {
        ReceivedFrame* f = received.claim();
        if (f == nullptr)
            return false;
        // The entry is written in place and may hold an earlier frame, so bytes past a short
        // payload are cleared.
        std::memset (f->payload, 0, sizeof (f->payload));
        std::memcpy (f->payload, payload.data(), std::min (payload.size(), sizeof (f->payload)));
        f->sequence = sequence;
        f->generation = generations[slot];
        f->length = static_cast<std::uint16_t> (payload.size());
        f->slot = static_cast<std::uint8_t> (slot);
        f->format = opus ? 1 : 0;
        f->channels = static_cast<std::uint8_t> (channels);
        f->newStream = newStream ? 1 : 0;
        // Publishing comes last, since it hands the entry to the audio side, which must find the
        // fields complete.
        received.publish();
        return true;
    }

    // Runs one device block of n samples with the given input channels (each n long or empty
    // for silence) into `outputs` channels; returns the outputs.
    std::vector<std::vector<float>> process (std::size_t n, std::vector<std::vector<float>> inputs = {},
                                             std::uint32_t outputs = 2, const std::vector<std::vector<float>>* file = nullptr)
    {
        // 9.0 lies far outside the normal sample range, so an output that process leaves unwritten
        // stands out.
        std::vector<std::vector<float>> out (outputs, std::vector<float> (n, 9.0f));
        std::vector<const float*> in;
        for (auto& c : inputs)
        {
            // Resizing comes before the pointer is taken, because it may move the data. A channel
            // of 100 samples in a block of 120 gets 20 zeros; a longer one is cut.
            c.resize (n, 0.0f);
            in.push_back (c.data());
        }
        std::vector<float*> outPointers;
        for (auto& c : out)
            outPointers.push_back (c.data());
        // The file needs two channels of at least n samples, as it is not padded like the inputs.
        const float* filePointers[2] = { nullptr, nullptr };
        if (file != nullptr)
            for (int c = 0; c < 2; ++c)
                filePointers[c] = (*file)[std::size_t (c)].data();
        audio->process (in.empty() ? nullptr : in.data(), std::uint32_t (in.size()), file != nullptr ? filePointers : nullptr,
                        outPointers.data(), outputs, std::uint32_t (n), startUs);
        return out;
    }

    // Empties the send ring, so each call returns only the frames encoded since the last one,
    // oldest first.
    std::vector<SentFrame> takeSent()
    {
        std::vector<SentFrame> frames;
        SentFrame f;
        while (sent.pop (f))
            frames.push_back (f);
        return frames;
    }

    std::uint64_t counter (MixCounter c) { return mix().counterValue (c); }

    // Declared before control, so the control handle wired to it is destroyed first.
    std::unique_ptr<AudioHandle> audio;
    // process does not advance this; a test that uses the clock sets it before each block.
    std::uint64_t startUs = 0; // the next block's start on a made-up clock, 0 for none
    std::unique_ptr<ControlHandle> control;
    std::shared_ptr<NetworkBlock> network;
    RingConsumer<SlotCommand> receiveCommands, sendCommands;
    RingProducer<EventRecord> events;
    RingProducer<ReceivedFrame> received;
    RingConsumer<SentFrame> sent;
    std::uint32_t generations[kSlotCount] {};
};

inline std::vector<float> constant (std::size_t n, float v) { return std::vector<float> (n, v); }

} // namespace corvel::test
