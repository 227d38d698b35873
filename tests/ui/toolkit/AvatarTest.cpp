/*
 * Paints avatars into images and checks single pixels, the cache's list of sizes, or a whole
 * stored picture. The fixture binds a fake photo source to the shared avatar store and listens for
 * the store's changes. A photo put into the fake reaches the store through a change broadcast, and
 * the store then tells its own listeners. That state is shared by the whole process, so the
 * fixture must undo both the binding and the listening when it ends.
 */
#include "PictureCheck.h"
#include "UiTesting.h"
#include "engine/MessagePump.h"

#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Avatars.h"

#include <gtest/gtest.h>

#include <map>

namespace ravu::ui
{
namespace
{

/** A photo cache holding solid-colour photos, bound to the store for the fixture's life. */
struct FakePhotos : PhotoSource
{
    juce::Image getImage (const juce::String& userId) override
    {
        const auto it = photos.find (userId);
        return it == photos.end() ? juce::Image() : it->second;
    }
    std::optional<juce::String> knownVersion (const juce::String& userId) const override
    {
        // A held photo has the same version however often it is replaced. The version is part of
        // the store's cache key, so user u1 is looked up as "u1#v1".
        return photos.count (userId) > 0 ? std::optional<juce::String> ("v1") : std::nullopt;
    }
    juce::ChangeBroadcaster& photoChanges() override { return broadcaster; }

    void arrive (const juce::String& userId, juce::Colour colour)
    {
        juce::Image photo (juce::Image::RGB, 100, 100, true);
        photo.clear (photo.getBounds(), colour);
        photos[userId] = photo;
        // The map is filled first because the listeners run inside this call and may ask for the
        // new photo at once.
        broadcaster.sendSynchronousChangeMessage();
    }

    std::map<juce::String, juce::Image> photos;
    juce::ChangeBroadcaster broadcaster;
};

struct AvatarFixture : ::testing::Test, juce::ChangeListener
{
    AvatarFixture()
    {
        avatars::bindPhotoCache (&photos);
        avatars::changes().addChangeListener (this);
    }
    ~AvatarFixture() override
    {
        // Both calls come before the members are destroyed, so the store is not left with a
        // pointer to a dead listener or a dead photo source.
        avatars::changes().removeChangeListener (this);
        avatars::bindPhotoCache (nullptr);
    }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++announced; }

    // Draws the avatar at the image's top left and reads its middle pixel, (20, 20) for size 40,
    // which is well away from the edge.
    juce::Colour centreOf (const juce::String& userId, float size)
    {
        return test::paintImage (64, 64, [&] (juce::Graphics& g)
                                 { avatars::draw (g, { 0.0f, 0.0f, size, size }, userId, 1.0f, false); })
            .getPixelAt ((int) size / 2, (int) size / 2);
    }

    FakePhotos photos;
    int announced = 0;
};

TEST_F (AvatarFixture, DefaultUntilThePhotoArrives)
{
    const auto fallback = centreOf ({}, 40.0f);
    EXPECT_EQ (centreOf ("u1", 40.0f), fallback);

    photos.arrive ("u1", juce::Colours::blue);
    // The store's announcement comes through the message loop, so the test has to pump messages
    // before it can count one.
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return announced > 0; }, 5000));
    EXPECT_EQ (centreOf ("u1", 40.0f), juce::Colours::blue);
    // The photo is kept 2 pixels smaller than the avatar it was drawn for: 40 gives 38.
    EXPECT_EQ (avatars::cachedSizes ("u1#v1", false), std::vector<int> { 38 });
}

TEST_F (AvatarFixture, CachesOnePictureForEachDeviceSize)
{
    photos.arrive ("u2", juce::Colours::orange);
    for (const float scale : { 1.0f, 2.0f })
        test::paintImage (120, 120, [&] (juce::Graphics& g)
                          {
                              g.addTransform (juce::AffineTransform::scale (scale));
                              avatars::draw (g, { 0, 0, 32, 32 }, "u2", 1.0f, false);
                              avatars::draw (g, { 0, 0, 48, 48 }, "u2", 1.0f, false);
                              avatars::draw (g, { 0, 0, 48, 48 }, "u2", 1.0f, false);
                          });
    // The 2 pixels come off before scaling: 32 gives 30 and 48 gives 46 at scale 1, then 60 and 92
    // at scale 2. The second draw at 48 adds no entry.
    EXPECT_EQ (avatars::cachedSizes ("u2#v1", false), (std::vector<int> { 30, 46, 60, 92 }));

    photos.arrive ("u3", juce::Colours::green); // every photo entry goes with a change
    EXPECT_TRUE (avatars::cachedSizes ("u2#v1", false).empty());
}

TEST_F (AvatarFixture, DimAndAlpha)
{
    photos.arrive ("u4", juce::Colours::blue);
    struct Case
    {
        bool dim;
        float alpha;
        juce::uint8 expectedRed;
    };
    // Pure blue has no red, so the red that is read comes from the white behind it. Dimmed, the
    // photo covers 40 percent and 0.6 * 255 = 153 shows through. With alpha 0.5 the result is 128,
    // half of 255, so the dimming is not multiplied in; that would give 204.
    for (const auto& c : { Case { false, 1.0f, 0 }, Case { true, 1.0f, 153 }, Case { true, 0.5f, 128 } })
    {
        Avatar avatar (40.0f, 20.0f);
        avatar.setBounds (0, 0, 40, 40);
        avatar.setUserId ("u4");
        avatar.setDim (c.dim);
        avatar.setAvatarAlpha (c.alpha);
        const auto centre = test::paintImage (40, 40, [&] (juce::Graphics& g) { avatar.paintEntireComponent (g, false); })
                                .getPixelAt (20, 20);
        EXPECT_NEAR (centre.getRed(), c.expectedRed, 2) << c.dim << " " << c.alpha;
        EXPECT_EQ (centre.getBlue(), 255);
    }
}

TEST_F (AvatarFixture, DefaultAvatarWithPresenceDotPicture)
{
    Avatar online (48.0f, 24.0f), away (32.0f, 16.0f);
    online.setStatus (1);
    online.setLargeDot (true);
    away.setStatus (3);
    online.setBounds (0, 0, 56, 56);
    away.setBounds (56, 12, 40, 40);
    const auto picture = test::paintImage (96, 56, [&] (juce::Graphics& g)
                                           {
                                               online.paintEntireComponent (g, false);
                                               // paintEntireComponent ignores the component's own
                                               // position, so the origin is moved by hand to the
                                               // corner given in setBounds. The 40 wide avatar then
                                               // ends at 56 + 40 = 96, the picture's width.
                                               g.setOrigin (56, 12);
                                               away.paintEntireComponent (g, false);
                                           });
    test::expectMatchesPicture (picture, "ui/toolkit/references/avatars");
}

} // namespace
} // namespace ravu::ui
