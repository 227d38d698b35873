/*
 * Draws platform logos and runs the button that opens one profile link. Drawing goes from the
 * badge to the sized logo, which takes the decoded image and keeps a copy resampled to the exact
 * device-pixel size. Both caches are function-local static maps without a lock, and nothing is
 * removed from them, so they grow with each new id or pixel size.
 */
#include "ui/modals/SocialLinkButton.h"

#include "core/app/PhotoDecoder.h"
#include "core/model/Social.h"
#include "resources/BinaryData.h"
#include "ui/toolkit/OpenUrl.h"
#include "ui/toolkit/Palette.h"

#include <map>
#include <tuple>

namespace ravu::ui
{
namespace social = core::social;

juce::Image platformLogoImage (int platform)
{
    // A failed lookup or decode is stored too, so later calls get the null image back without
    // another attempt.
    static std::map<int, juce::Image> decoded;
    if (auto found = decoded.find (platform); found != decoded.end())
        return found->second;

    static const char* const names[] = { "instagram_png", "threads_png", "youtube_png", "soundcloud_png" };
    juce::Image image;
    if (platform >= 0 && platform < 4)
    {
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (names[platform], size))
            image = core::PhotoDecoder::decode (data, (size_t) size);
    }
    decoded[platform] = image;
    return image;
}

juce::Rectangle<float> drawPlatformLogoImage (juce::Graphics& g, int platform, juce::Rectangle<float> area, float size)
{
    const auto image = platformLogoImage (platform);
    if (! image.isValid() || size <= 0.0f)
        return {};

    const auto d = juce::jmax (0.5f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The longer side gets the requested size and the other follows the aspect ratio, counted in
    // device pixels and at least 1. A 200 by 100 image at size 20 and scale 2 gives c = 0.1 and a
    // copy of 40 by 20.
    const auto c = size / (float) juce::jmax (image.getWidth(), image.getHeight());
    const int pw = juce::jmax (1, juce::roundToInt ((float) image.getWidth() * c * d));
    const int ph = juce::jmax (1, juce::roundToInt ((float) image.getHeight() * c * d));

    static std::map<std::tuple<int, int, int>, juce::Image> scaled;
    auto& copy = scaled[{ platform, pw, ph }];
    if (! copy.isValid())
    {
        auto work = image.convertedToFormat (juce::Image::ARGB);
        // Halving in steps keeps detail that one large reduction could drop. For a target of 40, a
        // 512 px square goes to 256, 128 and 64, and the last rescale makes it 40.
        while (work.getWidth() >= 2 * pw && work.getHeight() >= 2 * ph)
            work = work.rescaled (work.getWidth() / 2, work.getHeight() / 2, juce::Graphics::highResamplingQuality);
        if (work.getWidth() != pw || work.getHeight() != ph)
            work = work.rescaled (pw, ph, juce::Graphics::highResamplingQuality);
        copy = work;
    }

    // The corner is rounded in device pixels and the copy is drawn at 1/d, so one pixel of the
    // copy covers one device pixel; a fractional corner would blur it.
    const auto px = (float) juce::roundToInt ((area.getCentreX() - (float) pw / d / 2.0f) * d);
    const auto py = (float) juce::roundToInt ((area.getCentreY() - (float) ph / d / 2.0f) * d);
    g.drawImageTransformed (copy, juce::AffineTransform::scale (1.0f / d).translated (px / d, py / d));
    return { px / d, py / d, (float) pw / d, (float) ph / d };
}

void drawPlatformLogo (juce::Graphics& g, int platform, juce::Rectangle<float> area, bool highlighted)
{
    const auto s = area.getWidth();
    const auto r = 0.223f * s;
    g.setColour (palette::surface);
    g.fillRoundedRectangle (area, r);
    // The half-pixel inset keeps the 1 px stroke inside the area, and the radius shrinks by the
    // same half to follow the fill.
    const juce::Rectangle<float> outline (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                                          juce::jmax (0.0f, area.getHeight() - 1.0f));
    g.setColour (highlighted ? palette::lineStrong : palette::line);
    g.drawRoundedRectangle (outline, juce::jmax (0.0f, r - 0.5f), 1.0f);
    drawPlatformLogoImage (g, platform, area, 0.6f * s);
}

SocialLinkButton::SocialLinkButton (int p, const juce::String& h) : juce::Button ({}), platform (p), handle (h)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    const auto known = static_cast<social::Platform> (platform);
    setTooltip (social::linkLabel (known, handle));
    setTitle (social::openLabel (known));
}

void SocialLinkButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    drawPlatformLogo (g, platform, getLocalBounds().toFloat().withSizeKeepingCentre (22.0f, 22.0f), highlighted);
}

void SocialLinkButton::clicked()
{
    const auto known = static_cast<social::Platform> (platform);
    // A stored handle is outside input: only one the platform accepts becomes an address.
    if (social::checkHandle (known, handle) != social::HandleCheck::ok)
        return;
    openUrl (juce::URL::createWithoutParsing (social::profileUrl (known, handle)));
}

} // namespace ravu::ui
