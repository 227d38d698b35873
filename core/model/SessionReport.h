#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The report of one stay in a room: one JSON file "ravu-session-<start>.json" in the logs folder
    describing machine, audio setup and room, with timestamped events and periodic samples. It
    is rewritten as it grows; a save goes to a temporary file first and replaces the report only
    when every byte was written, so a failed save leaves the previous report intact.

    Owned by the jam session, which calls it on the message thread: start() after joining a
    room's group, addEvent() and addSample() during the stay, finish() on leaving. The members
    are public: the jam session names the chat transcript after `file`. */
class SessionReport
{
public:
    struct Audio
    {
        juce::String deviceType, inputDevice, outputDevice, host;
        double sampleRate = 0.0;
        int bufferSize = 0;
        int preparedBlock = 0;
    };

    /** An empty folder writes nothing; an empty clock uses the system time. */
    explicit SessionReport (juce::File folder, std::function<juce::Time()> clock = {});

    /** Ends an active report with the reason "restart", then begins a new report file. */
    void start (const juce::String& roomCode, const juce::String& userName, const juce::String& mode,
                const Audio& audio, const juce::var& net);

    void addEvent (const juce::String& type, const juce::String& detail); // saves
    void addSample (const juce::var& sample);                             // saves every second sample
    void finish (const juce::String& reason);
    void save();

    /** Reports kept in the folder, the one begun included: the oldest go when a report begins,
        as each stay leaves one and a long rehearsal's grows by megabytes. */
    static constexpr int reportsKept = 50;

    juce::File folder;
    juce::var root;
    juce::File file; // empty before the first report
    bool active = false;
    int sampleCounter = 0;
    std::function<juce::Time()> clock;

private:
    /** The text of one of the root's growing arrays as the framework's JSON writer lays it out
        inside the root: its elements, each formatted once when added (they do not change
        afterwards), so that a save of a long stay does not format hours of samples again. */
    struct ArrayText
    {
        juce::MemoryOutputStream text;
        int count = 0;

        void add (const juce::var& element);
        void clear();
    };

    bool saveFailed = false;
    ArrayText eventsText, samplesText;

    juce::String now() const;
    void end (const juce::String& reason);
    void writeRoot (juce::OutputStream& out);
};

} // namespace ravu::core
