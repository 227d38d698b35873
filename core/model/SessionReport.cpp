/*
 * Keeps the report of a session in memory as a JSON tree and writes the whole of it to disk on
 * each save. The two arrays that grow are held twice, as values in root and as text already
 * formatted, and additions must go to both in step. start() sets up the file, the tree and the
 * texts; events and samples then append and save; end() fills in the closing fields, saves and
 * makes the report inactive.
 */
#include "core/model/SessionReport.h"

#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/Json.h"
#include "core/base/LogFiles.h"
#include "core/base/PrivateFolder.h"

#include <algorithm>

namespace ravu::core
{
namespace
{
    constexpr int indentStep = 2;      // the framework's JSON writer indents each level by two
    constexpr int decimalPlaces = 15;

    /** A value as the framework's JSON writer writes it at the given indent. */
    void writeValue (juce::OutputStream& out, const juce::var& value, int indent)
    {
        if (auto* object = value.getDynamicObject())
        {
            object->writeAsJSON (out, indent, false, decimalPlaces);
            return;
        }

        // Only the writer's own line breaks are in the text (strings escape theirs), so indenting
        // each of its lines gives what it writes at that depth.
        const auto text = juce::JSON::toString (value, false, decimalPlaces);
        // The first line gets no indent, because the caller has already written what stands before
        // the value.
        out << (indent > 0 ? text.replace ("\r\n", "\r\n" + juce::String::repeatedString (" ", indent)) : text);
    }

    /** Removes the oldest reports so that at most `keep` remain with the one about to begin. Their
        names carry their start time, so the oldest has the smallest name. */
    void keepNewestReports (const juce::File& folder, int keep)
    {
        auto reports = folder.findChildFiles (juce::File::findFiles, false, "ravu-session-*.json");
        std::sort (reports.begin(), reports.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileNameWithoutExtension() < b.getFileNameWithoutExtension(); });

        juce::StringArray removed;
        // With 50 reports and keep at 50, index 0 goes and 49 stay, leaving room for the new one;
        // with 49 the loop does not run. A file that cannot be deleted is left out of the log
        // line.
        for (int i = 0; i <= reports.size() - keep; ++i)
            if (reports.getReference (i).deleteFile())
                removed.add (reports[i].getFileName());

        if (! removed.isEmpty())
            AppLog::write ("jam", juce::String::fromUTF8 ("세션 기록이 ") + juce::String (keep)
                                      + juce::String::fromUTF8 ("개를 넘어 오래된 기록을 지움: ") + removed.joinIntoString (", "));
    }
}

void SessionReport::ArrayText::add (const juce::var& element)
{
    // Root properties are indented by 2, so the elements of their arrays are indented by 4.
    constexpr int indent = 2 * indentStep;   // an element of an array that is a value of the root

    // The separator comes before the second and later elements, so the text never ends in a comma
    // or line break; writeRoot() adds the final break.
    if (count > 0)
        text << "," << juce::newLine;

    text.writeRepeatedByte (' ', indent);
    writeValue (text, element, indent);
    ++count;
}

void SessionReport::ArrayText::clear()
{
    text.reset();
    count = 0;
}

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
    // The old report must be closed before root and file are replaced, or its end time and reason
    // would be lost.
    if (active)
        end ("restart");

    // Read once, so that the file name and "sessionStart" come from the same moment.
    const auto startTime = clock ? clock() : juce::Time::getCurrentTime();

    // Without a folder the report is still built in memory, but file is not set here and save()
    // returns early while it is empty.
    if (folder != juce::File())
    {
        makePrivateFolder (folder);
        // Old reports go before the new file exists, which is why the count leaves one place free.
        keepNewestReports (folder, reportsKept);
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

    // Cleared together with the new empty arrays in root; writeRoot() compares their counts.
    eventsText.clear();
    samplesText.clear();
    active = true;
    save();
}

void SessionReport::addEvent (const juce::String& type, const juce::String& detail)
{
    if (! active)
        return;

    // getArray() points into the array held by root, so adding to it changes the report itself.
    if (auto* events = root["events"].getArray())
    {
        events->add (jsonObject ({ { "t", now() }, { "type", type }, { "detail", detail } }));
        eventsText.add (events->getLast());
    }

    save();
}

void SessionReport::addSample (const juce::var& sample)
{
    if (! active)
        return;

    if (auto* samples = root["samples"].getArray())
    {
        samples->add (sample);
        // The sample is formatted now. A var holding an object shares it, so a later change to
        // that object would show in root but not in the saved text.
        samplesText.add (sample);
    }

    // Samples 2, 4, 6 and so on trigger a save; one in between reaches the disk with the next
    // save, including one made by an event or by end().
    if (++sampleCounter >= 2)
    {
        sampleCounter = 0;
        save();
    }
}

void SessionReport::finish (const juce::String& reason)
{
    // A second call finds the report inactive and leaves its end time and reason as they are.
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
    juce::MemoryBlock bytes;
    {
        // The stream needs its own scope: its destructor trims the block to the bytes written, and
        // only then may bytes be handed on.
        juce::MemoryOutputStream out (bytes, false);
        writeRoot (out);
    }

    const int err = atomicfile::replace (file, bytes);
    if (err != 0 && ! saveFailed)
        AppLog::write ("jam", juce::String::fromUTF8 ("세션 기록을 저장하지 못함 (") + atomicfile::errorText (err) + "): "
                                  + file.getFullPathName());
    // Three failures in a row give one log line; after a save that works, the next failure is
    // logged again.
    saveFailed = err != 0;
}

void SessionReport::writeRoot (juce::OutputStream& out)
{
    auto* object = root.getDynamicObject();

    if (object == nullptr)
    {
        writeValue (out, root, 0);
        return;
    }

    // The root as the framework writes it, its growing arrays from their texts.
    const auto& properties = object->getProperties();
    out << "{" << juce::newLine;

    for (int i = 0; i < properties.size(); ++i)
    {
        const auto name = properties.getName (i);
        const auto& value = properties.getValueAt (i);
        out.writeRepeatedByte (' ', indentStep);
        out << juce::JSON::toString (name.toString()) << ": ";

        // Only these two properties have a prepared text; the others are formatted anew on each
        // save.
        auto* cached = name == juce::Identifier ("events") ? &eventsText : name == juce::Identifier ("samples") ? &samplesText : nullptr;

        // The text is used only while it has as many elements as the array. Otherwise the array is
        // formatted from root, which also leaves the layout of an empty array to the framework.
        if (cached != nullptr && value.isArray() && value.getArray()->size() == cached->count && cached->count > 0)
        {
            out << "[" << juce::newLine;
            out.write (cached->text.getData(), cached->text.getDataSize());
            out << juce::newLine;
            out.writeRepeatedByte (' ', indentStep);
            out << "]";
        }
        else
        {
            writeValue (out, value, indentStep);
        }

        out << (i < properties.size() - 1 ? "," : "") << juce::newLine;
    }

    out << "}";
}

} // namespace ravu::core
