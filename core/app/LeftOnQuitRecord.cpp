#include "core/app/LeftOnQuitRecord.h"

#include "core/base/AtomicFile.h"
#include "core/base/Json.h"
#include "core/base/PrivateFolder.h"

namespace ravu::core
{

LeftOnQuitRecord::LeftOnQuitRecord (const juce::File& settingsFolder)
    : file (settingsFolder == juce::File() ? juce::File() : settingsFolder.getChildFile (fileName))
{
}

bool LeftOnQuitRecord::write (const juce::String& server, const juce::String& roomId, int64_t atMs) const
{
    if (! isEnabled() || makePrivateFolder (file.getParentDirectory()) != 0)
        return false;
    const auto record = jsonObject ({ { "server", server }, { "room", roomId }, { "at", (juce::int64) atMs } });
    return atomicfile::replace (file, juce::JSON::toString (record, false, 15), 0600) == 0;
}

juce::String LeftOnQuitRecord::take (const juce::String& server, int64_t nowMs) const
{
    if (! isEnabled() || ! file.existsAsFile())
        return {};

    // Read as the bytes stand: a damaged room text is not mended into another room's id.
    juce::MemoryBlock bytes;
    juce::var record;
    const bool parsed = file.loadFileAsData (bytes) && parseJson (bytes.getData(), bytes.getSize(), record).wasOk();
    file.deleteFile();
    if (! parsed || ! record.isObject())
        return {};

    // The age in unsigned steps: a time in the future, or one as far off as 64 bits go, is too old.
    const auto room = record["room"].toString();
    int64_t at = 0;
    if (room.isEmpty() || ! integerValue (record["at"], at) || record["server"].toString() != server
        || static_cast<uint64_t> (nowMs) - static_cast<uint64_t> (at) > freshForMs)
        return {};
    return room;
}

} // namespace ravu::core
