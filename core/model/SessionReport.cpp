#include "core/model/SessionReport.h"

#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/Json.h"
#include "core/base/LogFiles.h"
#include "core/base/PrivateFolder.h"

namespace ravu::core
{

SessionReport::SessionReport (juce::File folderToUse, std::function<juce::Time()> clockToUse)
    : folder (std::move (folderToUse)), clock (std::move (clockToUse))
{
}

juce::String SessionReport::now() const
{
    return (clock ? clock() : juce::Time::getCurrentTime()).toISO8601 (true);
}

void SessionReport::start (const juce::String& roomCode, const juce::String& userName, const juce::String& mode,
                           const Audio& audio, const juce::var& net)
{
    if (active)
        end ("restart");

    const auto startTime = clock ? clock() : juce::Time::getCurrentTime();

    if (folder != juce::File())
    {
        makePrivateFolder (folder);
        file = logfiles::firstFreeFile (folder, logfiles::sessionBaseName (startTime), ".json");
    }

    root = jsonObject ({
        { "app", "RAVU" },
        { "version", "1.0.0" },
        { "base", "corvel" },
        { "mode", mode },
        { "os", juce::SystemStats::getOperatingSystemName() },
        { "cpu", juce::SystemStats::getCpuModel() },
        { "computer", juce::SystemStats::getComputerName() },
        { "roomCode", roomCode },
        { "userName", userName },
        { "sessionStart", startTime.toISO8601 (true) },
        { "sessionEnd", {} },
        { "endReason", {} },
        { "audio", jsonObject ({ { "deviceType", audio.deviceType },
                                          { "inputDevice", audio.inputDevice },
                                          { "outputDevice", audio.outputDevice },
                                          { "sampleRate", audio.sampleRate },
                                          { "bufferSize", audio.bufferSize },
                                          { "preparedBlock", audio.preparedBlock },
                                          { "host", audio.host } }) },
        { "net", net },
        { "events", juce::Array<juce::var>() },
        { "samples", juce::Array<juce::var>() },
    });

    active = true;
    save();
}

void SessionReport::addEvent (const juce::String& type, const juce::String& detail)
{
    if (! active)
        return;

    if (auto* events = root["events"].getArray())
        events->add (jsonObject ({ { "t", now() }, { "type", type }, { "detail", detail } }));

    save();
}

void SessionReport::addSample (const juce::var& sample)
{
    if (! active)
        return;

    if (auto* samples = root["samples"].getArray())
        samples->add (sample);

    if (++sampleCounter >= 2)
    {
        sampleCounter = 0;
        save();
    }
}

void SessionReport::finish (const juce::String& reason)
{
    if (active)
        end (reason);
}

void SessionReport::end (const juce::String& reason)
{
    if (auto* object = root.getDynamicObject())
    {
        object->setProperty ("sessionEnd", now());
        object->setProperty ("endReason", reason);
    }

    save();
    active = false;
}

void SessionReport::save()
{
    if (file == juce::File())
        return;

    // Said once until a save works again: each later save tries anew, and the last whole
    // report stays meanwhile.
    const int err = atomicfile::replace (file, juce::JSON::toString (root, false, 15));
    if (err != 0 && ! saveFailed)
        AppLog::write ("jam", juce::String::fromUTF8 ("세션 기록을 저장하지 못함 (") + atomicfile::errorText (err) + "): "
                                  + file.getFullPathName());
    saveFailed = err != 0;
}

} // namespace ravu::core
