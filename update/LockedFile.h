#pragma once

#include <juce_core/juce_core.h>

namespace ravu::update
{

/** A downloaded package held open from its check until it has been installed: the path is
    opened once, without following a symbolic link, and every later check and copy reads that
    same open file, so a file swapped in under the name afterwards is never the one used.
    Only a regular file opens. One thread at a time. */
class LockedFile : public juce::InputStream
{
public:
    explicit LockedFile (const juce::File& file);
    ~LockedFile() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

    bool isOpen() const noexcept { return fd >= 0; }
    void close();

    /** Why the open failed: "open " and the system error code, or "regular file" for anything
        that is not one. */
    const juce::String& error() const noexcept { return errorText; }

private:
    int fd = -1;
    juce::int64 position = 0;
    juce::String errorText;

    JUCE_DECLARE_NON_COPYABLE (LockedFile)
};

} // namespace ravu::update
