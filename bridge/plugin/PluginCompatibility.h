#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>

namespace ravu::bridge
{

/** The plug-in compatibility class of the VST3 factory: a host that finds no module
    description in the bundle creates it and reads from it, as JSON, which classes of the
    module replace which older ones. The framework's wrapper lists no such class, so the
    plug-in's own factory adds it beside the framework's classes. The framework's SDK copy has
    no declaration of the interface: it is declared here from its documented identifier and
    its one method after those of FUnknown. */
class PluginCompatibility : public Steinberg::FUnknown
{
public:
    /** Writes the UTF-8 JSON into stream; kResultTrue on success. */
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON (Steinberg::IBStream* stream) = 0;
};

/** The interface's identifier. */
static const Steinberg::TUID pluginCompatibilityIid = INLINE_UID (0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

/** The class's identifier, formed like the framework's from the manufacturer and plug-in codes
    ("Ravu", "Rjam") behind words of its own. */
static const Steinberg::TUID pluginCompatibilityClassId = INLINE_UID (0x52415655, 0x436F6D70, 0x52617675, 0x526A616D);

/** The class's category, which hosts look for. */
constexpr const char* pluginCompatibilityCategory = "Plugin Compatibility Class";

} // namespace ravu::bridge
