#include "ui/toolkit/Avatars.h"

#include "ui/toolkit/Palette.h"

#include <resources/BinaryData.h>

#include <map>
#include <tuple>

namespace ravu::ui
{
namespace avatars
{
namespace
{

const juce::String defaultKey ("default");

struct Key
{
    juce::String text;
    int size;
    bool grey;

    bool operator< (const Key& other) const
    {
        const int byText = text.compare (other.text);
        return byText != 0 ? byText < 0 : std::tie (size, grey) < std::tie (other.size, other.grey);
    }
};

class Store : public juce::ChangeListener, public juce::DeletedAtShutdown
{
public:
    ~Store() override
    {
        if (cache != nullptr)
            cache->photoChanges().removeChangeListener (this);
        instance = nullptr;
    }

    static Store& get()
    {
        if (instance == nullptr)
            instance = new Store();
        return *instance;
    }

    void bind (PhotoSource* newCache)
    {
        if (newCache == cache)
            return;
        if (cache != nullptr)
            cache->photoChanges().removeChangeListener (this);
        cache = newCache;
        if (cache != nullptr)
            cache->photoChanges().addChangeListener (this);
        changeListenerCallback (nullptr);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        for (auto it = images.begin(); it != images.end();)
            it = it->first.text == defaultKey ? std::next (it) : images.erase (it);
        broadcaster.sendChangeMessage();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            desktop.getComponent (i)->repaint();
    }

    PhotoSource* cache = nullptr;
    std::map<Key, juce::Image> images;
    juce::ChangeBroadcaster broadcaster;

private:
    static inline Store* instance = nullptr;
};

} // namespace

void bindPhotoCache (PhotoSource* cache)
{
    Store::get().bind (cache);
}

juce::Image photoFor (const juce::String& userId)
{
    auto* cache = Store::get().cache;
    return userId.isEmpty() || cache == nullptr ? juce::Image() : cache->getImage (userId);
}

juce::ChangeBroadcaster& changes()
{
    return Store::get().broadcaster;
}

const juce::Image& defaultAvatar()
{
    static const juce::Image image = juce::ImageFileFormat::loadFrom (BinaryData::avatardefault_png,
                                                                      (size_t) BinaryData::avatardefault_pngSize);
    return image;
}

void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& userId, float alpha, bool grey)
{
    if (area.getWidth() <= 2.0f)
        return;
    const auto photo = photoFor (userId);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int device = juce::jmax (juce::roundToInt ((area.getWidth() - 2.0f) * scale), 1);

    auto& store = Store::get();
    juce::String text = defaultKey;
    if (photo.isValid())
        text = userId + "#" + store.cache->knownVersion (userId).value_or (juce::String());
    auto& entry = store.images[{ text, device, grey }];
    if (! entry.isValid())
        entry = downscaleImage (photo.isValid() ? photo : defaultAvatar(), device, grey);
    drawImageRound (g, area, entry, alpha);
}

std::vector<int> cachedSizes (const juce::String& textKey, bool grey)
{
    std::vector<int> sizes;
    for (const auto& [key, image] : Store::get().images)
        if (key.text == textKey && key.grey == grey)
            sizes.push_back (key.size);
    return sizes;
}

void drawImageRound (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float alpha)
{
    {
        const juce::Graphics::ScopedSaveState saved (g);
        const juce::Rectangle<float> inner (area.getX() + 1.0f, area.getY() + 1.0f, juce::jmax (area.getWidth() - 2.0f, 0.0f),
                                            juce::jmax (area.getHeight() - 2.0f, 0.0f));
        juce::Path circle;
        circle.addEllipse (inner);
        g.reduceClipRegion (circle);
        g.setOpacity (alpha);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, inner, juce::RectanglePlacement::fillDestination);
    }
    g.setColour (palette::line.withMultipliedAlpha (alpha));
    g.drawEllipse ({ area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                     juce::jmax (area.getHeight() - 1.0f, 0.0f) },
                   1.0f);
}

} // namespace avatars

juce::Image downscaleImage (const juce::Image& image, int size, bool grey)
{
    if (! image.isValid() || size <= 0)
        return {};
    auto out = image;
    while (out.getWidth() >= 2 * size)
        out = out.rescaled (out.getWidth() / 2, juce::jmax (1, out.getHeight() / 2), juce::Graphics::highResamplingQuality);
    if (out.getWidth() != size || out.getHeight() != size)
        out = out.rescaled (size, size, juce::Graphics::highResamplingQuality);
    if (grey)
    {
        out = out.convertedToFormat (juce::Image::ARGB);
        if (out.getPixelData() == image.getPixelData())
            out = out.createCopy();
        out.desaturate();
    }
    return out;
}

} // namespace ravu::ui
