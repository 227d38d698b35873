#include "update/UpdateLog.h"

#include "core/base/AppLog.h"
#include "core/base/LogFiles.h"
#include "core/base/PrivateFolder.h"

namespace ravu::update
{

void writeUpdateLog (const juce::File& logsFolder, const juce::String& text)
{
    static juce::CriticalSection lock;
    {
        const juce::ScopedLock sl (lock);
        core::makePrivateFolder (logsFolder);
        const auto file = logsFolder.getChildFile ("update.log");
        if (file.getSize() > maxUpdateLogBytes)
        {
            const auto previous = logsFolder.getChildFile ("update.log.1");
            previous.deleteFile();
            file.moveFileTo (previous);
        }
        [[maybe_unused]] const auto written
            = core::logfiles::appendUtf8 (file, juce::Time::getCurrentTime().toString (true, true, true, false) + " " + text + "\r\n");
    }
    core::AppLog::write ("update", text);
}

} // namespace ravu::update
