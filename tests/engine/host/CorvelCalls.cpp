/*
 * Stands between the test program and the sound engine's C functions: the linker sends each
 * wrapped call here, and the wrapper calls the engine's own function and writes down what was
 * asked. Lines, derivations and peer names go into one process-wide record behind a mutex, since
 * calls may come from several threads. A CorvelCalls object switches the keeping of lines on and
 * off and reads them back by control handle. Derivations and names are gathered even while no
 * object lives, because a later line may need them to turn an id or a key back into text.
 */
#include "CorvelCalls.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace ravu::test
{
namespace
{
    // What went into a successful derivation next to what came out of it, so that a configuration
    // holding only the key and the ids can be traced back to its texts.
    struct Derivation
    {
        std::string texts;   // "room/secret/peer"
        std::array<uint8_t, CORVEL_KEYBYTES> key;
        uint64_t roomId, peerId;
    };

    struct Line
    {
        // Serves as an identity to compare with and is not dereferenced, so it may outlive the
        // engine it belonged to.
        const CorvelControl* control;
        std::string text;
    };

    /** The kept lines; a recorder of the test's lifetime, shared by the wrappers below. */
    struct Record
    {
        // Guards every field below. It is not recursive, so a function that holds it must not call
        // note, peerName or derivationOf.
        std::mutex lock;
        bool on = false;
        std::vector<Line> lines;
        // Not cleared when a CorvelCalls object comes or goes.
        std::vector<Derivation> derivations;
        std::map<uint64_t, std::string> peerNames;
        // Empty means that the engine's own value is passed on untouched.
        std::optional<float> jitterBufferMs;
        std::map<const CorvelControl*, int> reportsRead;
    };

    // Created on first use, which the language makes safe even when several threads arrive at
    // once.
    Record& record()
    {
        static Record r;
        return r;
    }

    // These overloads must stand before the template note: for built-in types it finds only what
    // is declared ahead of it. There is none for 64-bit values, so passing a raw peer id there
    // doesn't compile; such ids go through peerName.
    std::string text (uint32_t value) { return std::to_string (value); }
    std::string text (int32_t value) { return std::to_string (value); }

    std::string text (float value)
    {
        // Six significant digits without trailing zeros: a gain of 1 reads "1", and -6 dB reads
        // "0.501187".
        char out[32];
        std::snprintf (out, sizeof out, "%.6g", double (value));
        return out;
    }

    // Joins the name and the values with single spaces, as in "set_slot_gain 0 1". The text is
    // built before the lock is taken, and the line is dropped when no CorvelCalls object is alive.
    template <typename... Values>
    void note (const CorvelControl* control, const char* name, Values... values)
    {
        auto line = std::string (name);
        ((line += " " + text (values)), ...);

        auto& r = record();
        const std::lock_guard guard (r.lock);

        if (r.on)
            r.lines.push_back ({ control, line });
    }

    /** Keeps a setter's call and passes it on to the engine's own function. */
    template <auto real, typename... Values>
    int32_t passOn (const char* name, CorvelControl* control, Values... values)
    {
        // Noted before the engine answers, so a call that the engine refuses is kept as well. The
        // lock is free again by the time the real function runs.
        note (control, name, values...);
        return real (control, values...);
    }

    // Returns a copy made under the lock, or "?" for an id that no recorded call produced.
    std::string peerName (uint64_t id)
    {
        auto& r = record();
        const std::lock_guard guard (r.lock);
        const auto found = r.peerNames.find (id);
        return found != r.peerNames.end() ? found->second : "?";
    }

    // Room id, peer id and key must all agree, so the same room and name with another secret is
    // not mistaken for this one. The search runs from the newest entry back, which finds the
    // latest of several equal derivations first.
    std::string derivationOf (const CorvelConfig& config)
    {
        auto& r = record();
        const std::lock_guard guard (r.lock);

        for (auto d = r.derivations.rbegin(); d != r.derivations.rend(); ++d)
            if (d->roomId == config.room_id && d->peerId == config.peer_id
                && std::memcmp (d->key.data(), config.key, CORVEL_KEYBYTES) == 0)
                return d->texts;

        return "?";
    }
}

CorvelCalls::CorvelCalls()
{
    auto& r = record();
    const std::lock_guard guard (r.lock);
    r.on = true;
    r.lines.clear();
}

// Drops the replaced jitter-buffer target too; otherwise the next test would still read it in
// place of the engine's value. Derivations and peer names stay.
CorvelCalls::~CorvelCalls()
{
    auto& r = record();
    const std::lock_guard guard (r.lock);
    r.on = false;
    r.lines.clear();
    r.jitterBufferMs.reset();
    r.reportsRead.clear();
}

// Returns copies of the lines for this handle. After clear() the creation line is gone, and the
// result then holds just the calls made since.
std::vector<std::string> CorvelCalls::session (const CorvelControl* control) const
{
    auto& r = record();
    const std::lock_guard guard (r.lock);
    std::vector<std::string> result;

    for (const auto& line : r.lines)
    {
        if (line.control != control)
            continue;

        // A later engine may get the same address as a destroyed one. Starting again at a creation
        // keeps the earlier session's lines out of the result.
        if (line.text.rfind ("engine_create ", 0) == 0)
            result.clear();

        result.push_back (line.text);
    }

    return result;
}

void CorvelCalls::clear()
{
    auto& r = record();
    const std::lock_guard guard (r.lock);
    r.lines.clear();
}

// Restarts the counts as well, so reportsRead tells of reads that carried this target and not a
// former one.
void CorvelCalls::reportJitterBufferMs (float ms)
{
    auto& r = record();
    const std::lock_guard guard (r.lock);
    r.jitterBufferMs = ms;
    r.reportsRead.clear();
}

int CorvelCalls::reportsRead (const CorvelControl* control) const
{
    auto& r = record();
    const std::lock_guard guard (r.lock);
    const auto found = r.reportsRead.find (control);
    return found != r.reportsRead.end() ? found->second : 0;
}

} // namespace ravu::test

using ravu::test::note;
using ravu::test::passOn;
using ravu::test::text;

// The wrapped functions, linked with -Wl,--wrap=<name>: each passes the call on to the engine's
// own function and keeps what it was given.
extern "C"
{
// The linker binds these names to the engine's own functions. They need C linkage, because the
// wrap option works on the plain symbol name, and their parameters must match corvel.h.
int32_t __real_corvel_derive_session (const char*, size_t, const char*, size_t, const char*, size_t, uint8_t*, uint64_t*, uint64_t*);
uint64_t __real_corvel_peer_id (const char*, size_t);
int32_t __real_corvel_engine_create (const CorvelConfig*, CorvelHandles*);
int32_t __real_corvel_control_open_slot (CorvelControl*, uint64_t, uint32_t, uint32_t, uint32_t*, uint32_t*);
int32_t __real_corvel_control_peer_info (CorvelControl*, uint32_t, uint64_t, CorvelPeerInfo*);

int32_t __wrap_corvel_derive_session (const char* room, size_t roomLength, const char* secret, size_t secretLength,
                                      const char* peer, size_t peerLength, uint8_t* key, uint64_t* roomId, uint64_t* peerId)
{
    const auto result = __real_corvel_derive_session (room, roomLength, secret, secretLength, peer, peerLength, key, roomId, peerId);

    // The key and the ids are read only after success. The texts come with lengths, so the strings
    // are built from both and need no terminating zero.
    if (result == CORVEL_OK)
    {
        auto& r = ravu::test::record();
        const std::lock_guard guard (r.lock);
        ravu::test::Derivation d { std::string (room, roomLength) + "/" + std::string (secret, secretLength) + "/"
                                       + std::string (peer, peerLength), {}, *roomId, *peerId };
        std::copy (key, key + CORVEL_KEYBYTES, d.key.begin());
        r.derivations.push_back (d);
        r.peerNames[*peerId] = std::string (peer, peerLength);
    }

    return result;
}

uint64_t __wrap_corvel_peer_id (const char* name, size_t length)
{
    const auto id = __real_corvel_peer_id (name, length);

    // An id of 0 is not recorded as a name.
    if (id != 0)
    {
        auto& r = ravu::test::record();
        const std::lock_guard guard (r.lock);
        r.peerNames[id] = std::string (name, length);
    }

    return id;
}

int32_t __wrap_corvel_engine_create (const CorvelConfig* config, CorvelHandles* out)
{
    const auto result = __real_corvel_engine_create (config, out);

    // Noted after the call because the control handle exists only once the engine has filled in
    // out. derivationOf takes and releases the lock before note takes it, and note copies the text
    // before the temporary string ends.
    if (result == CORVEL_OK)
        note (out->control, ("engine_create " + ravu::test::derivationOf (*config) + " rate " + text (config->sample_rate)
                             + " block " + text (config->max_block) + " latency " + text (config->latency_frames)
                             + " format " + text (config->format) + " channels " + text (config->channels)
                             + " bitrate " + text (config->bitrate) + " version " + text (config->version)).c_str());

    return result;
}

int32_t __wrap_corvel_control_open_slot (CorvelControl* c, uint64_t peer, uint32_t latency, uint32_t mode,
                                         uint32_t* slot, uint32_t* generation)
{
    // The line is kept whatever the result; the slot and generation handed back are not part of
    // it.
    const auto result = __real_corvel_control_open_slot (c, peer, latency, mode, slot, generation);
    note (c, ("open_slot " + ravu::test::peerName (peer)).c_str(), latency, mode);
    return result;
}

int32_t __wrap_corvel_control_peer_info (CorvelControl* c, uint32_t slot, uint64_t nowUs, CorvelPeerInfo* out)
{
    const auto result = __real_corvel_control_peer_info (c, slot, nowUs, out);
    auto& r = ravu::test::record();
    const std::lock_guard guard (r.lock);

    // The target is replaced only in an answer for a present peer, and only such an answer is
    // counted, under the handle that asked.
    if (result == CORVEL_PRESENT && r.jitterBufferMs.has_value())
    {
        out->jitter_buffer_ms = *r.jitterBufferMs;
        ++r.reportsRead[c];
    }

    return result;
}

// The setters, one a line: name, parameters, arguments. Each passes its call on and keeps it.
#define RAVU_PASS_ON(name, Params, ...) \
    int32_t __real_corvel_control_##name Params; \
    int32_t __wrap_corvel_control_##name Params { return passOn<__real_corvel_control_##name> (#name, __VA_ARGS__); }

// The name is used twice: pasted into the two function names and turned into the text of the line,
// so close_slot defines __wrap_corvel_control_close_slot and notes "close_slot". The parameter
// types choose the text overload. A new setter also needs its own wrap option in the link, or
// calls to it go straight to the engine.
RAVU_PASS_ON (close_slot, (CorvelControl* c, uint32_t slot), c, slot)
RAVU_PASS_ON (set_slot_buffer_mode, (CorvelControl* c, uint32_t slot, uint32_t mode), c, slot, mode)
RAVU_PASS_ON (set_slot_audible, (CorvelControl* c, uint32_t slot, int32_t audible), c, slot, audible)
RAVU_PASS_ON (set_slot_gain, (CorvelControl* c, uint32_t slot, float gain), c, slot, gain)
RAVU_PASS_ON (set_slot_pan, (CorvelControl* c, uint32_t slot, float pan), c, slot, pan)
RAVU_PASS_ON (set_send_gain, (CorvelControl* c, float gain), c, gain)
RAVU_PASS_ON (set_file_gain, (CorvelControl* c, float gain), c, gain)
RAVU_PASS_ON (set_self_monitor_gain, (CorvelControl* c, float gain), c, gain)
RAVU_PASS_ON (set_master_gain, (CorvelControl* c, float gain), c, gain)
RAVU_PASS_ON (set_self_monitor_pan, (CorvelControl* c, float pan), c, pan)
RAVU_PASS_ON (set_send_muted, (CorvelControl* c, int32_t muted), c, muted)
RAVU_PASS_ON (set_self_monitor, (CorvelControl* c, int32_t enabled), c, enabled)
RAVU_PASS_ON (set_monitor_muted, (CorvelControl* c, int32_t muted), c, muted)
RAVU_PASS_ON (set_send_format, (CorvelControl* c, uint32_t format, uint32_t channels), c, format, channels)
RAVU_PASS_ON (set_device_latency, (CorvelControl* c, float inputMs, float outputMs), c, inputMs, outputMs)

#undef RAVU_PASS_ON
}
