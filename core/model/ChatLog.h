#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The plain-text transcript of a room's chat during one stay: a header with the room and start
    time, one line per message or notice, an end line. The file (named after the stay's session
    report, in the logs folder's "chat" subfolder) is created by the first line, so a stay
    without chat leaves none. After a folder or write failure the transcript writes nothing
    more until the next begin().

    Owned by the jam session; message thread only. */
class ChatLog
{
public:
    enum Kind
    {
        ownMessage = 0,
        memberMessage = 1,
        notice = 2
    };

    /** An empty folder means no transcripts; an empty clock uses the system time. */
    explicit ChatLog (juce::File folder, std::function<juce::Time()> clock = {});

    /** Ends an active transcript, then starts a new one; an empty base name is generated
        from the time. The room code may be empty. */
    void begin (const juce::String& baseName, const juce::String& roomTitle, const juce::String& roomCode);

    /** One entry: "[HH:MM:SS] name: text", or "[HH:MM:SS] * text" for a notice; further lines
        of the text are indented by two spaces. */
    void append (int kind, const juce::String& senderName, const juce::String& text);

    /** Writes the end line when the transcript has a file. */
    void end();

    bool isActive() const { return active; }
    juce::File currentFile() const { return file; }

private:
    juce::Time now() const;
    bool ensureFile();
    void writePiece (const juce::String& text);

    juce::File folder;
    juce::File file;
    std::function<juce::Time()> clock;
    juce::String baseName, roomTitle, roomCode;
    juce::Time startTime;
    bool active = false;
    bool failed = false;
};

} // namespace ravu::core
