/*
 * Plays a known chirp into a JACK server and finds it again in what comes back, which yields
 * round-trip delays, next to a log of xruns. Construction fills the buffers and activates the
 * client, then surround() or loopOthers() wires ports, and start() raises a flag that the process
 * callback picks up at its next cycle. From there one position counter indexes both the chirps
 * sent and the samples recorded, so a chirp's delay is its offset in the recording from where it
 * was sent. The callbacks publish through atomics that delays() and xrunTimes() read from other
 * threads.
 */
#include "JackProbe.h"

#include <algorithm>
#include <cmath>

namespace ravu::bench
{
namespace
{
    // With the chirp's own 480 samples a search spans 10080, less than the 12000 between chirps,
    // so it ends before the next one is sent.
    constexpr int searchSamples = 9600;           // a chirp is looked for up to 200 ms late
    constexpr double acceptedCorrelation = 0.5;
}

// The extra searchSamples let a chirp sent near the end of recordSeconds still be searched for
// over its full lag range.
JackProbe::JackProbe (const std::string& serverName, const std::string& clientName, double recordSeconds)
    : chirp (chirpSamples), recording (size_t (recordSeconds * 48000.0) + searchSamples)
{
    for (int i = 0; i < chirpSamples; ++i)
    {
        // A Hann-windowed sweep from 500 Hz to 6 kHz.
        const double t = i / 48000.0, length = chirpSamples / 48000.0;
        // The phase is the integral of a frequency rising linearly from 500 to 6000 Hz. Over the
        // 10 ms that makes 5 + 27.5 = 32.5 turns.
        const double phase = 2.0 * M_PI * (500.0 * t + (6000.0 - 500.0) * t * t / (2.0 * length));
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / (chirpSamples - 1));
        chirp[size_t (i)] = float (0.5 * window * std::sin (phase));
    }

    jack_status_t status {};
    // JackNoStartServer makes a missing server an error instead of launching one, and
    // JackServerName makes JACK read the trailing serverName argument. On failure client stays
    // null and isOpen() is false.
    client = jack_client_open (clientName.c_str(), jack_options_t (JackNoStartServer | JackServerName), &status, serverName.c_str());

    if (client == nullptr)
        return;

    // JACK may alter a requested name that is taken, and otherPorts() needs the real one to leave
    // out this probe's ports.
    ownName = jack_get_client_name (client);
    in = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, this);
    jack_set_xrun_callback (client, xrun, this);
    // Callbacks can run from here on, so the ports and buffers they use must be ready; connections
    // also need an active client.
    jack_activate (client);
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        // Ends the callbacks before the buffers they write to are destroyed.
        jack_deactivate (client);
        jack_client_close (client);
    }
}

uint32_t JackProbe::period() const
{
    return client != nullptr ? jack_get_buffer_size (client) : 0;
}

// Needs an open client, as do surround() and loopOthers(), which build on it.
std::vector<std::string> JackProbe::otherPorts (unsigned long flags) const
{
    std::vector<std::string> names;

    if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
        {
            const std::string name (ports[i]);

            // rfind at position 0 is a prefix test, and the colon keeps a client whose name merely
            // begins with this one's in the list.
            if (name.rfind ("system:", 0) != 0 && name.rfind (ownName + ":", 0) != 0)
                names.push_back (name);
        }

        jack_free (ports);
    }

    return names;
}

bool JackProbe::surround()
{
    const auto inputs = otherPorts (JackPortIsInput);
    const auto outputs = otherPorts (JackPortIsOutput);

    if (inputs.empty() || outputs.empty())
        return false;

    for (const auto& port : inputs)
        jack_connect (client, jack_port_name (out), port.c_str());

    // The result speaks for this connection alone; failures among the inputs above are not
    // reported.
    return jack_connect (client, outputs.front().c_str(), jack_port_name (in)) == 0;
}

bool JackProbe::loopOthers()
{
    const auto inputs = otherPorts (JackPortIsInput);
    const auto outputs = otherPorts (JackPortIsOutput);
    bool any = false;

    // Pairs by index over the two whole lists and leaves any surplus ports unconnected. The call
    // stands before "|| any" so that an earlier success does not skip it.
    for (size_t i = 0; i < std::min (inputs.size(), outputs.size()); ++i)
        any = jack_connect (client, outputs[i].c_str(), inputs[i].c_str()) == 0 || any;

    return any;
}

int JackProbe::process (jack_nframes_t frames, void* self)
{
    auto& p = *static_cast<JackProbe*> (self);
    jack_nframes_t cycleFrames = 0;
    jack_time_t cycleStart = 0, nextStart = 0;
    float periodMicros = 0;
    if (jack_get_cycle_times (p.client, &cycleFrames, &cycleStart, &nextStart, &periodMicros) == 0)
        p.cycleMicros.store (cycleStart);

    auto* output = static_cast<float*> (jack_port_get_buffer (p.out, frames));
    const auto* input = static_cast<const float*> (jack_port_get_buffer (p.in, frames));

    // started belongs to the process thread alone. Testing it per cycle makes position 0 the first
    // frame of a cycle.
    if (! p.started && p.emitting.load())
        p.started = true;

    if (! p.started)
    {
        std::fill (output, output + frames, 0.0f);
        return 0;
    }

    for (jack_nframes_t i = 0; i < frames; ++i, ++p.position)
    {
        // Position 12100 gives phase 100 and plays chirp[100]; position 12480 gives phase 480,
        // which is silence. Chirps go on after the recording is full.
        const auto phase = p.position % chirpInterval;
        output[i] = phase < chirpSamples ? p.chirp[phase] : 0.0f;

        if (p.position < p.recording.size())
            p.recording[p.position] = input[i];
    }

    // Stored after the samples are written, so a reader that loads this count sees finished data
    // below it.
    p.recorded.store (std::min<size_t> (p.position, p.recording.size()));
    return 0;
}

int JackProbe::xrun (void* self)
{
    // Called on JACK's notification thread, which alone writes the times.
    auto& p = *static_cast<JackProbe*> (self);
    const auto at = steadySeconds();
    const auto n = p.xrunCount.load();

    if (n < keptXruns)
        p.xrunAt[size_t (n)] = at;

    // Raised after the time is stored, so xrunTimes() does not read an unwritten slot. Past
    // keptXruns the count still grows but times are dropped.
    p.xrunCount.store (n + 1);
    return 0;
}

std::vector<double> JackProbe::xrunTimes (int skipped) const
{
    const auto kept = std::min (xrunCount.load(), keptXruns);
    return skipped < kept ? std::vector<double> (xrunAt.begin() + skipped, xrunAt.begin() + kept) : std::vector<double>();
}

std::vector<int> JackProbe::delays() const
{
    const auto available = recorded.load();
    double chirpEnergy = 0.0;

    for (auto c : chirp)
        chirpEnergy += double (c) * c;

    std::vector<int> found;

    // Takes just the chirps whose whole search range is recorded: 24000 samples give those sent at
    // 0 and 12000.
    for (size_t sent = 0; sent + searchSamples + chirpSamples <= available; sent += chirpInterval)
    {
        double best = 0.0;
        int bestLag = -1;

        for (int lag = 0; lag < searchSamples; ++lag)
        {
            const float* r = recording.data() + sent + size_t (lag);
            double dot = 0.0, energy = 0.0;

            for (int j = 0; j < chirpSamples; ++j)
            {
                dot += double (r[j]) * chirp[size_t (j)];
                energy += double (r[j]) * r[j];
            }

            // Dividing by both energies makes the match independent of level. Silence scores 0,
            // and an inverted chirp scores negative and so counts as lost.
            const auto correlation = energy > 0.0 ? dot / std::sqrt (energy * chirpEnergy) : 0.0;

            if (correlation > best)
            {
                best = correlation;
                bestLag = lag;
            }
        }

        found.push_back (best >= acceptedCorrelation ? bestLag : -1);
    }

    return found;
}

} // namespace ravu::bench
