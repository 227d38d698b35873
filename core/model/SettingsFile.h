#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ravu::core
{

/** A properties file whose saves replace it atomically and reach the disk (atomicfile): the
    framework's own save renames its temporary file without flushing either. The same XML
    layout, so the framework reads it. Use save() and saveIfNeeded() through this type; the
    delayed save and the save at destruction go the same way, while the framework's save()
    through a plain PropertiesFile writes nothing. Message thread. */
class SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile (const juce::File& file, const Options& options);
    ~SettingsFile() override;

    /** Writes the file now; true when it was written. */
    bool save();
    bool saveIfNeeded();

    /** Whether the file was read (or is missing). Settings are XML only: a file the framework
        would read in its binary format is as damaged as any other, and none of its values is kept. */
    bool isValidFile() const noexcept { return xml && juce::PropertiesFile::isValidFile(); }

private:
    void timerCallback() override;

    const bool xml;
};

} // namespace ravu::core
