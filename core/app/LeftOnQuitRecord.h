#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** "RAVULeftOnQuit.json" in the settings folder: the room that the last quit could not leave
    on the service, so that the next start (soon after, same server) does not walk back into
    it. The record is {"server", "room", "at"}; reading it always deletes it. Message thread. */
class LeftOnQuitRecord
{
public:
    static constexpr const char* fileName = "RAVULeftOnQuit.json";
    /** A record older than this (or dated in the future) is ignored. */
    static constexpr uint64_t freshForMs = 40000;

    /** An empty settings folder switches the record off. */
    explicit LeftOnQuitRecord (const juce::File& settingsFolder);

    bool isEnabled() const { return file != juce::File(); }
    const juce::File& path() const { return file; }

    /** Replaces the record; false when it could not be written. */
    [[nodiscard]] bool write (const juce::String& server, const juce::String& roomId, int64_t atMs) const;

    /** Reads and deletes the record; the room id when it is for this server and fresh at nowMs,
        else empty (also for a missing, unreadable or empty-room record). */
    juce::String take (const juce::String& server, int64_t nowMs) const;

private:
    juce::File file;
};

} // namespace ravu::core
