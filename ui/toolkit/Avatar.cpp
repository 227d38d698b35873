#include "ui/toolkit/Avatar.h"

#include "ui/toolkit/Avatars.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace
{

juce::Colour dotColour (int status)
{
    switch (status)
    {
        case 1:
        case 2: return palette::positive;
        case 3: return palette::lineStrong;
        default: return juce::Colours::transparentBlack;
    }
}

} // namespace

Avatar::Avatar (float sizeIn, float radiusIn) : size (sizeIn), radius (radiusIn)
{
    avatars::changes().addChangeListener (this);
}

Avatar::~Avatar()
{
    avatars::changes().removeChangeListener (this);
}

void Avatar::setUserId (const juce::String& id)
{
    if (id != userId)
    {
        userId = id;
        repaint();
    }
}

void Avatar::setDim (bool shouldBeDim)
{
    dim = shouldBeDim;
    repaint();
}

void Avatar::setStatus (int newStatus)
{
    status = newStatus;
    repaint();
}

void Avatar::setLargeDot (bool large)
{
    largeDot = large;
    repaint();
}

void Avatar::setOverrideImage (const juce::Image& image)
{
    overrideImage = image;
    repaint();
}

void Avatar::setAvatarAlpha (float newAlpha)
{
    alpha = newAlpha;
    repaint();
}

void Avatar::drawFor (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& id, float a, bool grey)
{
    avatars::draw (g, area, id, a, grey);
}

void Avatar::paint (juce::Graphics& g)
{
    const auto square = juce::Rectangle<float> (size, size).withCentre (getLocalBounds().toFloat().getCentre());
    if (overrideImage.isValid())
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int device = juce::jmax (juce::roundToInt ((square.getWidth() - 2.0f) * scale), 1);
        avatars::drawImageRound (g, square, downscaleImage (overrideImage, device, false), alpha);
    }
    else
    {
        const float a = alpha < 1.0f ? alpha : dim ? 0.4f : 1.0f;
        avatars::draw (g, square, userId, a, false);
    }

    if (status == 0)
        return;
    const float dot = largeDot ? 12.0f : 9.0f;
    const float overhang = largeDot ? 0.0f : 1.0f;
    const juce::Rectangle<float> area (square.getX() + size + overhang - dot, square.getY() + size + overhang - dot, dot, dot);
    g.setColour (dotColour (status));
    g.fillEllipse (area);
    g.setColour (palette::surface);
    g.drawEllipse ({ area.getX() + 1.0f, area.getY() + 1.0f, juce::jmax (dot - 2.0f, 0.0f), juce::jmax (dot - 2.0f, 0.0f) }, 2.0f);
}

void Avatar::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

juce::MouseCursor Avatar::getMouseCursor()
{
    return onClick ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

} // namespace ravu::ui
