// process() and everything it calls run on the DAW's audio thread: no allocation, lock or log;
// the only kernel calls are setting the channel's event (one write) and, in spin mode 0, yielding.

#include "bridge/channel/PluginEndpoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace ravu::bridge
{
namespace
{
    // Pause between two connect attempts; poll() skips it by setting lastConnectAttempt to 0.
    constexpr int64_t reconnectNs = 1000 * nsPerMs;

    void zero (float* const* channels, int count, int frames) noexcept
    {
        for (int c = 0; c < count; ++c)
            if (channels[c] != nullptr)
                std::memset (channels[c], 0, size_t (frames) * sizeof (float));
    }

    // A null source writes silence, so that the ring slot does not keep samples from the last time
    // it was used.
    void copyOrZero (float* destination, const float* source, int frames) noexcept
    {
        if (source != nullptr)
            std::memcpy (destination, source, size_t (frames) * sizeof (float));
        else
            std::memset (destination, 0, size_t (frames) * sizeof (float));
    }

    // Token 0 means that no program holds the channel. The heartbeat can be newer than now, which
    // the caller read earlier; the difference is then negative and counts as alive.
    bool programAnswers (const BridgeHeader& header, int64_t now) noexcept
    {
        return header.appToken.load() != 0 && now - header.appHeartbeat.load() < programAliveNs;
    }

    int statusForResult (int result) noexcept
    {
        switch (result)
        {
            case channelNoProgram:    return PluginEndpoint::programMissing;
            case channelOtherVersion:
            case channelAbandoned:    return PluginEndpoint::versionMismatch;
            default:                  return PluginEndpoint::connectFailed;
        }
    }
}

size_t utf8PrefixLength (const std::string& text, size_t maxBytes) noexcept
{
    if (text.size() <= maxBytes)
        return text.size();

    size_t length = maxBytes;
    // Steps back while the first byte left out is a continuation byte, as the cut would then split
    // a character. For the bytes 61 c3 a9 and maxBytes 2, text[2] is a9, so length drops to 1;
    // text[1] is c3, a lead byte, and 1 is the result. The index is valid because the text is
    // longer than maxBytes here.
    while (length > 0 && (static_cast<unsigned char> (text[length]) & 0xc0) == 0x80)
        --length;

    return length;
}

PluginEndpoint::PluginEndpoint (int buildNumber, std::string channelName)
    : channel (std::move (channelName)), build (buildNumber)
{
}

PluginEndpoint::~PluginEndpoint()
{
    disconnect();
}

void PluginEndpoint::poll()
{
    const int64_t now = monotonicNanos();

    // A program that quit, crashed or was replaced leaves its memory behind: let go of it and
    // look for the program at its socket again at once. Until one answers there the track is
    // silent, whatever the look (which may wait a second for a hung program) finds.
    if (mapping.memory != nullptr && (! mapping.isCurrent() || ! programAnswers (mapping.memory->header, now)))
    {
        disconnect();
        // Zero lifts the pause, so the code below can connect within this same poll.
        lastConnectAttempt = 0;
        currentStatus = programMissing;
    }

    if (mapping.memory == nullptr)
    {
        // Each poll takes one step that never waits: a connect, or a look for the answer.
        if (! mapping.isOpening())
        {
            if (lastConnectAttempt != 0 && now - lastConnectAttempt < reconnectNs)
                return;

            lastConnectAttempt = now;
        }

        if (! mapping.open (channel))
        {
            // open() also returns false while the answer is pending; status and error then stay as
            // they were until there is a result.
            if (! mapping.isOpening())
            {
                editorError = mapping.error;
                currentStatus = statusForResult (mapping.result);
            }
            return;
        }

        editorError.clear();
        // Set before audioView shows the memory to process(), which compares this token with the
        // channel's for each piece it sends.
        ownerToken = newOwnerToken();
    }

    auto& header = mapping.memory->header;

    if (header.abandoned.load() != 0)
    {
        disconnect();
        lastConnectAttempt = 0;
        currentStatus = versionMismatch;
        return;
    }

    int64_t token = header.pluginToken.load();
    const int64_t heartbeat = header.pluginHeartbeat.load();
    bool own = token == ownerToken;

    // An inactive track gives the channel up so that another instance can claim it. The exchange
    // changes nothing if someone else took the token after it was read.
    if (own && ! dawActive.load())
    {
        header.pluginToken.compare_exchange_strong (token, 0);
        token = 0;
        own = false;
    }

    // The owner renews its heartbeat. Any other active instance may claim a free channel or one
    // whose owner's heartbeat is older than pluginAliveNs; the exchange compares with the token
    // read above, so of several instances trying at once one wins.
    if (own)
    {
        header.pluginHeartbeat.exchange (now);
    }
    else if (dawActive.load() && (token == 0 || now - heartbeat > pluginAliveNs)
             && header.pluginToken.compare_exchange_strong (token, ownerToken))
    {
        header.pluginHeartbeat.exchange (now);
        // Numbering goes on from the last block written to the channel. Starting again at 1 would
        // put new blocks below completedSequence, and waitForProgram() would take them for
        // finished at once.
        writeSequence = header.writeSequence.load();
        connected = true;
        publishHostText();

        // formatBlock is 0 until setFormat() has run; after that setFormat() publishes by itself
        // while connected.
        if (formatBlock > 0)
            publishFormat();
    }

    // Read back, since another instance may have taken the channel meanwhile. The audio thread
    // gets the memory even without ownership; exchangeChunk() then outputs silence and counts
    // withoutChannel.
    connected = header.pluginToken.load() == ownerToken;
    audioView = mapping.memory;

    const bool answers = programAnswers (header, now);

    if (connected.load())
        currentStatus = answers ? linked : programMissing;
    else if (dawActive.load())
        currentStatus = otherTrack;
    else
        currentStatus = answers ? trackInactive : programMissing;
}

void PluginEndpoint::setFormat (double sampleRate, int blockSize, int channels)
{
    // The values are kept without a channel too, and poll() publishes them when it claims one. The
    // clamps keep the block at 1 or more, which poll() relies on, and a rate of 0 or below becomes
    // 48000, so the division by audioRate in exchangeChunk() has a usable value.
    formatRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    formatBlock = std::clamp (blockSize, 1, maxBlockFrames);
    formatChannels = std::clamp (channels, 1, 2);
    audioRate = formatRate;

    if (mapping.memory != nullptr && connected.load())
        publishFormat();
}

void PluginEndpoint::publishFormat()
{
    auto& header = mapping.memory->header;
    header.sampleRate.exchange (int32_t (std::lround (formatRate)));
    header.blockSize.exchange (formatBlock);
    header.channels.exchange (formatChannels);
    // Raised last and with release order: a reader that sees the new count through an acquire load
    // also sees the three values above.
    header.formatSequence.fetch_add (1, std::memory_order_release);
}

void PluginEndpoint::setHostDescription (const std::string& text)
{
    host = text;

    if (mapping.memory != nullptr && connected.load())
        publishHostText();
}

void PluginEndpoint::publishHostText()
{
    auto& header = mapping.memory->header;

    // The counter is odd while the text changes, so that a reader never keeps a half-written
    // text whose counter it saw unchanged.
    header.hostTextCounter.fetch_add (1);
    // Keeps the text writes below from becoming visible ahead of the odd counter; the release on
    // the second increment keeps them from slipping behind the even one.
    std::atomic_thread_fence (std::memory_order_release);
    // Clearing the whole field and copying at most its size less one leaves a terminating zero and
    // no remains of a longer earlier text.
    std::memset (header.hostText, 0, sizeof (header.hostText));
    std::memcpy (header.hostText, host.data(), utf8PrefixLength (host, sizeof (header.hostText) - 1));
    header.pluginBuild.exchange (uint32_t (build));
    header.hostTextCounter.fetch_add (1, std::memory_order_release);
}

int PluginEndpoint::appSendChannels() const noexcept
{
    const int s = currentStatus.load();

    if (mapping.memory == nullptr || (s != trackInactive && s != linked && s != otherTrack))
        return 0;

    // Bounds what the shared memory holds: 5 gives 2, and a negative value turns into a large
    // unsigned one and gives 2 as well.
    return int (std::min<uint32_t> (uint32_t (mapping.memory->header.sendChannels.load()), 2));
}

void PluginEndpoint::disconnect()
{
    // process() raises inProcess before it loads audioView. Once the pointer is null and the count
    // has been seen at zero, no audio call still uses the mapping and it can be closed.
    audioView.exchange (nullptr);

    while (inProcess.load() != 0)
        std::this_thread::yield();

    if (mapping.memory != nullptr && ownerToken != 0)
    {
        // Frees the token if it is still this instance's, so a track that took the channel over
        // keeps it. This writes to the mapping and so has to come before close().
        int64_t own = ownerToken;
        mapping.memory->header.pluginToken.compare_exchange_strong (own, 0);
    }

    connected = false;
    mapping.close();
}

void PluginEndpoint::resetStats() noexcept
{
    for (auto* value : { &stats.blocks, &stats.lateBlocks, &stats.withoutProgram, &stats.withoutChannel,
                         &stats.programBehind, &stats.lastWaitNs, &stats.maxWaitNs, &stats.maxBlockNs,
                         &stats.maxSignalNs })
        value->exchange (0);

    timeHistogramReset (stats.roundTrip);
}

//==============================================================================
void PluginEndpoint::process (const float* const* inputs, int inputChannels, float* const* outputs,
                              int outputChannels, int frames) noexcept
{
    if (frames <= 0 || outputChannels <= 0 || outputs == nullptr)
        return;

    const int inCount = inputs != nullptr ? std::clamp (inputChannels, 0, 2) : 0;
    const int outCount = std::min (outputChannels, 2);

    // Must come before audioView is read: the other way round, disconnect() could see a count of
    // zero and unmap memory that this call is about to use.
    inProcess.fetch_add (1);

    if (auto* view = audioView.load())
    {
        // Longer blocks go in pieces: with a limit of 4096, 10000 frames become 4096, 4096 and
        // 1808. Each piece has its own sequence number, deadline and entry in the statistics.
        for (int offset = 0; offset < frames; offset += maxBlockFrames)
        {
            const int piece = std::min (maxBlockFrames, frames - offset);
            const float* in[2] = { nullptr, nullptr };
            float* out[2] = { nullptr, nullptr };

            for (int c = 0; c < inCount; ++c)
                in[c] = inputs[c] != nullptr ? inputs[c] + offset : nullptr;

            for (int c = 0; c < outCount; ++c)
                out[c] = outputs[c] != nullptr ? outputs[c] + offset : nullptr;

            exchangeChunk (*view, in, inCount, out, outCount, piece);
        }
    }
    else
    {
        zero (outputs, outCount, frames);
        stats.blocks.fetch_add (1);
        stats.withoutProgram.fetch_add (1);
    }

    for (int c = 2; c < outputChannels; ++c)
        if (outputs[c] != nullptr)
            std::memset (outputs[c], 0, size_t (frames) * sizeof (float));

    inProcess.fetch_sub (1);
}

void PluginEndpoint::exchangeChunk (BridgeMemory& memory, const float* const* inputs, int inputChannels,
                                    float* const* outputs, int outputChannels, int frames) noexcept
{
    // The wait's deadline and the block's total time both count from here. Each way out of this
    // method has either filled the outputs from the answer or zeroed them, and calls finish().
    const int64_t t0 = monotonicNanos();
    auto& header = memory.header;
    stats.blocks.fetch_add (1);

    auto finish = [&] { raiseTo (stats.maxBlockNs, monotonicNanos() - t0); };

    // The poll notices a takeover only at its next turn: until then the track that took the
    // channel over would hear this one's blocks between its own.
    if (header.pluginToken.load() != ownerToken.load (std::memory_order_relaxed))
    {
        zero (outputs, outputChannels, frames);
        stats.withoutChannel.fetch_add (1);
        finish();
        return;
    }

    const uint64_t sequence = writeSequence.load() + 1;
    writeSequence = sequence;

    // The mask turns the running number into a slot index, which needs ringSlots to be a power of
    // two.
    auto& in = memory.input[sequence & (ringSlots - 1)];
    beginSlotWrite (in);
    const float* left = inputChannels > 0 ? inputs[0] : nullptr;
    // A mono input feeds both sides; with no input both pointers are null and the slot gets
    // silence.
    const float* right = inputChannels > 1 ? inputs[1] : left;
    copyOrZero (in.left, left, frames);
    copyOrZero (in.right, right, frames);
    in.frames = frames;
    in.dawStartNs = t0;
    // The contents come first, then the slot's number, then the header's, both with release order,
    // so that a reader following writeSequence finds a complete slot.
    in.sequence.store (sequence, std::memory_order_release);
    header.writeSequence.store (sequence, std::memory_order_release);

    // The block keeps its number even when nobody answers, but there is no signal and no wait, so
    // a missing program does not hold up the DAW.
    if (! programAnswers (header, t0))
    {
        zero (outputs, outputChannels, frames);
        stats.withoutProgram.fetch_add (1);
        finish();
        return;
    }

    const int64_t signalStart = monotonicNanos();
    mapping.setEvent();
    const int64_t signalled = monotonicNanos();
    raiseTo (stats.maxSignalNs, signalled - signalStart);

    // No time is spent waiting while an earlier block is still unfinished. For sequence 10, a
    // completed 8 skips the wait and a completed 9 allows it.
    if (header.completedSequence.load() + 1 < sequence)
    {
        stats.programBehind.fetch_add (1);
    }
    else
    {
        const double share = std::clamp (waitFraction, 0.05f, 0.9f);
        // 480 frames at 48000 Hz last 10 ms, so a share of 0.5 puts the deadline 5 ms after t0.
        // Copying and signalling use up part of that time.
        const int64_t deadline = t0 + int64_t (share * double (frames) / audioRate.load() * 1e9);
        // The result is not needed: the check below decides, and still accepts an answer that came
        // just after the deadline.
        waitForProgram (header, sequence, deadline);
        const int64_t waited = monotonicNanos() - signalled;
        stats.lastWaitNs.store (waited);
        raiseTo (stats.maxWaitNs, waited);
    }

    const auto& out = memory.output[sequence & (ringSlots - 1)];

    // The slot must carry this very number and length; otherwise it holds another block's audio.
    if (header.completedSequence.load (std::memory_order_acquire) >= sequence
        && out.sequence.load (std::memory_order_acquire) == sequence && out.frames == frames)
    {
        const int64_t dawStart = out.dawStartNs;
        const int64_t completion = out.completionNs;

        if (outputChannels == 1)
        {
            if (outputs[0] != nullptr)
                for (int i = 0; i < frames; ++i)
                    outputs[0][i] = (out.left[i] + out.right[i]) * 0.5f;
        }
        else
        {
            if (outputs[0] != nullptr) std::memcpy (outputs[0], out.left, size_t (frames) * sizeof (float));
            if (outputs[1] != nullptr) std::memcpy (outputs[1], out.right, size_t (frames) * sizeof (float));
        }

        // Keeps the reads of the samples ahead of the second look at the sequence. If the slot was
        // rewritten during the copy, the number differs and the code falls through to zero(),
        // which overwrites what was copied.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (out.sequence.load() == sequence)
        {
            if (dawStart > 0 && completion >= dawStart)
                timeHistogramAdd (stats.roundTrip, completion - dawStart);

            finish();
            return;
        }
    }

    zero (outputs, outputChannels, frames);
    stats.lateBlocks.fetch_add (1);
    finish();
}

bool PluginEndpoint::waitForProgram (const BridgeHeader& header, uint64_t sequence, int64_t deadline) const noexcept
{
    for (int turn = 1;; ++turn)
    {
        // Looked at before the clock, so a finished answer counts even when the deadline has
        // already passed.
        if (header.completedSequence.load (std::memory_order_acquire) >= sequence)
            return true;

        if (monotonicNanos() >= deadline)
            return false;

        cpuRelax();

        if ((spinMode != 1 && spinMode != 2) && turn % 64 == 0)
            std::this_thread::yield();
    }
}

} // namespace ravu::bridge
