#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <optional>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ravu::test
{

/** Delivers every message already posted to the message thread (the framework's asynchronous
    notifications), without waiting for new ones. */
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

/** Paints into a fresh white ARGB image of the given size. */
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    paint (g);
    return image;
}

/** The bounds of the pixels that differ from white, and how many there are. */
struct Ink
{
    juce::Rectangle<int> bounds;
    int pixels = 0;
};

inline Ink inkOf (const juce::Image& image)
{
    Ink ink;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y) != juce::Colours::white)
            {
                ++ink.pixels;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                ink.bounds = ink.bounds.isEmpty() ? pixel : ink.bounds.getUnion (pixel);
            }
    return ink;
}

/** A mouse event of the main mouse source on the component, as the framework delivers it: at
    pos, pressed at downPos (pos when omitted), with clicks clicks. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> pos, std::optional<juce::Point<float>> downPos = {},
                                 int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPos.value_or (pos), now, clicks, downPos.has_value() && *downPos != pos);
}

/** A press and release at the point, as a click. */
inline void click (juce::Component& component, juce::Point<float> pos)
{
    component.mouseDown (mouseAt (component, pos));
    component.mouseUp (mouseAt (component, pos));
}

/** The editing keys as the framework delivers them, and a typed character, for key tables. */
namespace keys
{
inline const juce::KeyPress backspace { juce::KeyPress::backspaceKey }, del { juce::KeyPress::deleteKey },
    left { juce::KeyPress::leftKey }, right { juce::KeyPress::rightKey }, home { juce::KeyPress::homeKey },
    end { juce::KeyPress::endKey };

inline juce::KeyPress typed (juce::juce_wchar c)
{
    return { (int) c, {}, c };
}
} // namespace keys

/** Where the pointer is on a component, and whether its left button is down there. */
struct PointerAt
{
    juce::Point<int> pos;
    bool down;
};

/** The pointer's states sent to the component's window a millisecond apart, as the display sends
    them: the framework finds the component under the pointer. Each sequence comes long after the
    last, so two never join into a double click. Nothing without a window. */
inline void pointInWindow (juce::Component& component, std::initializer_list<PointerAt> states)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 1000;
    for (const auto& s : states)
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (&component, s.pos).toFloat(),
                                juce::ModifierKeys (s.down ? juce::ModifierKeys::leftButtonModifier : 0), 0.0f, 0.0f, ++time, {}, 0);
}

/** A press and release at the point of the component sent to its window, as a click. */
inline void clickInWindow (juce::Component& component, juce::Point<int> pos)
{
    pointInWindow (component, { { pos, false }, { pos, true }, { pos, false } });
}

/** Paints the component (and its children) into a white image at its own size. */
inline juce::Image snapshot (juce::Component& component)
{
    return paintImage (component.getWidth(), component.getHeight(), [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

} // namespace ravu::test
