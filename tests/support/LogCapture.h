#pragma once

#include "core/base/AppLog.h"
#include "support/TempFolder.h"

namespace ravu::test
{

/** Opens the run log on a temporary file for the lifetime of a test and reads back what the
    test wrote to it. */
class LogCapture
{
public:
    LogCapture()
    {
        core::AppLog::open (folder.getChildFile ("test.log"));
        start = core::AppLog::file().getSize();
    }

    ~LogCapture()
    {
        core::AppLog::close();
        folder.deleteRecursively();
    }

    /** Everything logged since the capture began. */
    juce::String text() const
    {
        juce::MemoryBlock bytes;
        core::AppLog::file().loadFileAsData (bytes);
        const auto from = std::min (static_cast<size_t> (start), bytes.getSize());
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + from,
                                       static_cast<int> (bytes.getSize() - from));
    }

    /** How many logged lines hold "[tag] " followed by the text. */
    int count (const char* tag, const char* textUtf8) const
    {
        const auto needle = "[" + juce::String (tag) + "] " + juce::String::fromUTF8 (textUtf8);
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (text()))
            n += line.contains (needle) ? 1 : 0;
        return n;
    }

private:
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-log");
    juce::int64 start = 0;
};

} // namespace ravu::test
