#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ravu::bench
{

/** Seconds on the steady clock, which every process of the machine reads alike. */
inline double steadySeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** A JACK client of the benchmark on one named server. It counts the server's xruns (and keeps
    the steady-clock time of the first few thousand), makes the
    connections the run needs and, once started, sends a 10 ms chirp every 250 ms from its
    output while it records its input; delays() then finds each chirp in the recording.
    The JACK callbacks are real-time: they only write into storage sized at construction. */
class JackProbe
{
public:
    static constexpr int chirpSamples = 480;      // 10 ms at 48 kHz
    static constexpr int chirpInterval = 12000;   // 250 ms

    JackProbe (const std::string& serverName, const std::string& clientName, double recordSeconds);
    ~JackProbe();

    bool isOpen() const noexcept { return client != nullptr; }
    uint32_t period() const;

    /** Connects this probe's output to every input port of the other clients (not "system") and
        their first output ports to its input. False when there are none. */
    bool surround();

    /** Loops every other client's (not "system") output port i to its input port i. */
    bool loopOthers();

    void start() noexcept { emitting.store (true); }
    int xruns() const noexcept { return xrunCount.load(); }

    /** Steady-clock seconds of the xruns after the first `skipped` (as many as were kept). */
    std::vector<double> xrunTimes (int skipped) const;

    /** Delay of each chirp sent, in samples; -1 for a chirp that did not come back. */
    std::vector<int> delays() const;

    /** When the server's last cycle began, in microseconds of JACK's clock, which two servers on
        one machine share: two servers' figures give the phase of their cycles. */
    uint64_t lastCycleMicros() const noexcept { return cycleMicros.load(); }

private:
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    std::string ownName;
    std::vector<float> chirp, recording;
    std::atomic<bool> emitting { false };
    std::atomic<size_t> recorded { 0 };
    std::atomic<int> xrunCount { 0 };
    std::atomic<uint64_t> cycleMicros { 0 };
    static constexpr int keptXruns = 4096;
    std::vector<double> xrunAt = std::vector<double> (keptXruns);
    bool started = false;
    uint64_t position = 0;

    std::vector<std::string> otherPorts (unsigned long flags) const;
    static int process (jack_nframes_t frames, void* self);
    static int xrun (void* self);
};

} // namespace ravu::bench
