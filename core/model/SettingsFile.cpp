#include "core/model/SettingsFile.h"

#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"

namespace ravu::core
{

namespace
{
/** The framework's writer stays off: its save() then only stops the delayed-save timer. */
juce::PropertiesFile::Options withoutOwnWriter (juce::PropertiesFile::Options options)
{
    options.doNotSave = true;
    return options;
}
} // namespace

SettingsFile::SettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (file, withoutOwnWriter (options)),
      xml (! file.exists() || juce::parseXMLIfTagMatches (file, "PROPERTIES") != nullptr)
{
    if (xml)
        return;
    clear();
    setNeedsToBeSaved (false);
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

bool SettingsFile::save()
{
    const juce::ScopedLock sl (getLock());
    juce::PropertiesFile::save();
    if (getFile() == juce::File() || makePrivateFolder (getFile().getParentDirectory()) != 0)
        return false;

    // The framework's layout: a value that is itself XML is kept as a child element.
    juce::XmlElement doc ("PROPERTIES");
    const auto& properties = getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", properties.getAllKeys()[i]);
        if (auto child = juce::parseXML (properties.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", properties.getAllValues()[i]);
    }

    if (atomicfile::replace (getFile(), doc.toString(), 0644) != 0)
        return false;
    setNeedsToBeSaved (false);
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    return ! needsToBeSaved() || save();
}

void SettingsFile::timerCallback()
{
    saveIfNeeded();
}

} // namespace ravu::core
