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

    // The framework's layout: a value that is itself XML is kept as a child element. Only one that
    // the reader gives back as it was, though: the parser also takes text that merely begins with
    // an element ("<b>x</b>y"), and the rest of such a value would be lost.
    juce::XmlElement doc ("PROPERTIES");
    const auto& properties = getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        const auto& value = properties.getAllValues()[i];
        e->setAttribute ("name", properties.getAllKeys()[i]);
        auto child = juce::parseXML (value);
        if (child != nullptr && child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) == value)
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", value);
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
