/*
 * Keeps a list of string ids in step with the combo box's items: position i in ids belongs to the
 * item with id i + 1, since the framework uses 0 for no selection. Filling the list, selecting,
 * disabling and icon drawing translate between the two. A user's pick travels back through the
 * base class's change handler as a string id.
 */
#include "ui/toolkit/Select.h"

namespace ravu::ui
{

Select::Select()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The onChange declared in Select hides the base member of the same name, so the base one is
    // spelled out here.
    juce::ComboBox::onChange = [this]
    {
        if (onChange)
            onChange (getSelectedId());
    };
}

void Select::setOptions (const juce::StringArray& newIds, const juce::StringArray& labels)
{
    // Must be read before ids is replaced, because the lookup goes through the old list.
    const auto remembered = getSelectedId();
    ids = newIds;
    clear (juce::dontSendNotification);
    for (int i = 0; i < ids.size(); ++i)
        addItem (labels.isEmpty() ? ids[i] : labels[i], i + 1);
    if (ids.contains (remembered))
        setSelectedItemIndex (ids.indexOf (remembered), juce::dontSendNotification);
    else
        selectFirstIfNone();
}

void Select::selectFirstIfNone()
{
    if (! ids.isEmpty() && getSelectedItemIndex() < 0)
        setSelectedItemIndex (0, juce::dontSendNotification);
}

void Select::setSelectedId (const juce::String& id, bool notify)
{
    // An unknown id leaves an existing selection as it is.
    if (const int i = ids.indexOf (id); i >= 0)
        setSelectedItemIndex (i, notify ? juce::sendNotificationSync : juce::dontSendNotification);
    else
        selectFirstIfNone();
}

// Unlike setSelectedId, an unknown id clears the selection here.
void Select::setSelectedIdQuietly (const juce::String& id)
{
    const int i = ids.indexOf (id);
    if (i >= 0)
        setSelectedItemIndex (i, juce::dontSendNotification);
    else
        juce::ComboBox::setSelectedId (0, juce::dontSendNotification);
}

juce::String Select::getSelectedId() const
{
    const int i = getSelectedItemIndex();
    return i >= 0 && i < ids.size() ? ids[i] : juce::String();
}

void Select::setOptionDisabled (const juce::String& id, bool disabled)
{
    if (const int i = ids.indexOf (id); i >= 0)
        setItemEnabled (i + 1, ! disabled);
}

void Select::setIconPainter (IconPainter painter)
{
    iconPainter = std::move (painter);
    resized();
    repaint();
}

void Select::drawItemIcon (juce::Graphics& g, int itemId, juce::Rectangle<float> area)
{
    if (iconPainter != nullptr && itemId >= 1 && itemId <= ids.size())
        iconPainter (g, ids[itemId - 1], area);
}

} // namespace ravu::ui
