#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::ui
{

/** Opens one file through the desktop's own chooser: the desktop portal's when the session bus
    has one running or activatable (a bus that is not there is never started), else zenity or
    kdialog when one is on PATH, else the framework's dialog. It starts in the folder of the
    last file chosen under the request's preferences key, else the user's music folder, else
    home. Everything answers later on the message thread; nothing blocks it. Deleting the
    chooser drops an answer still to come. Message thread only. */
class DesktopFileChooser : private juce::Timer
{
public:
    enum class Kind { portal, zenity, kdialog, framework };

    struct Request
    {
        juce::String title;          // also the name of the filter
        juce::StringArray patterns;  // the files offered: "*.wav" ...
        juce::String folderKey;      // the preferences key remembering the last folder
    };

    /** The chosen file, or a default File when the user cancelled or nothing could be shown. */
    using Chosen = std::function<void (const juce::File&)>;

    DesktopFileChooser();
    ~DesktopFileChooser() override;

    /** Finds the chooser open() would use and calls back with it. */
    void findKind (std::function<void (Kind)> found);

    /** The folder open() would start in, called back with it. */
    void findStartFolder (const juce::String& folderKey, std::function<void (const juce::File&)> found);

    /** Shows the chooser; a chosen file's folder is remembered under the request's key. A
        request while one is open replaces it. */
    void open (const Request& request, Chosen chosen);

    /** The chooser the last open() used. */
    Kind lastKind() const { return kind; }

private:
    struct Platform;
    void timerCallback() override;
    void openWith (Kind found, const Request& request, const juce::File& folder, Chosen chosen);

    std::unique_ptr<Platform> platform;
    std::unique_ptr<juce::FileChooser> framework;
    Kind kind = Kind::framework;

    JUCE_DECLARE_NON_COPYABLE (DesktopFileChooser)
};

} // namespace ravu::ui
