/*
 * Passes photo lookups straight to the cache and relays the cache's change messages through a
 * broadcaster of its own, so listeners never register with the cache directly.
 */
#pragma once

#include "core/app/PhotoCache.h"
#include "ui/toolkit/PhotoSource.h"

namespace ravu::ui
{

/** The core's photo cache as the avatars' photo source. Message thread only. */
class CorePhotoSource : public PhotoSource,
                        private juce::ChangeListener
{
public:
    explicit CorePhotoSource (core::PhotoCache& c) : cache (c) { cache.changes.addChangeListener (this); }
    // The cache is held by reference and used here, so it must outlive this object.
    ~CorePhotoSource() override { cache.changes.removeChangeListener (this); }

    juce::Image getImage (const juce::String& userId) override { return cache.getImage (userId); }
    std::optional<juce::String> knownVersion (const juce::String& userId) const override { return cache.knownVersion (userId); }
    juce::ChangeBroadcaster& photoChanges() override { return broadcaster; }

    core::PhotoCache& cache;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { broadcaster.sendChangeMessage(); }
    juce::ChangeBroadcaster broadcaster;
};

} // namespace ravu::ui
