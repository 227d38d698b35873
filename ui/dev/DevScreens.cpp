/*
 * Hands the editor a function that builds the developer screen asked for by name.
 */
#include "ui/dev/DevScreens.h"

#include "ui/dev/DevJamScreen.h"
#include "ui/dev/WidgetGallery.h"

namespace ravu::ui::dev
{

RavuEditor::DevScreenMaker devScreenMaker()
{
    return [] (RavuEditor& editor, const juce::String& name) -> std::unique_ptr<juce::Component> {
        if (name == "widgets")
            return std::make_unique<WidgetGallery>();
        // DevJamScreen keeps the session as a reference, so none is built without one.
        if (name == "dev-jam" && editor.getCore().jamSession() != nullptr)
            return std::make_unique<DevJamScreen> (editor.getCore());
        return nullptr;
    };
}

} // namespace ravu::ui::dev
