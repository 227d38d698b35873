// The framework's floor for program_figures: a window of the program's size that paints white and
// does nothing else, so the program's idle figures stand beside what any window here costs.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

class PlainWindow : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Ravu"; }
    const juce::String getApplicationVersion() override { return "0"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Ravu", juce::Colours::white, 0);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        window->centreWithSize (1280, 800);
        window->setVisible (true);
    }

    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

} // namespace

START_JUCE_APPLICATION (PlainWindow)
