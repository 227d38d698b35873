#pragma once

#include "core/base/ImageHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** A picked photo made ready for upload: the 256 x 256 preview and its JPEG bytes, or an error
    code (photoErrorText gives its text). */
struct PreparedPhoto
{
    enum Error
    {
        ready = 0,
        wrongType = 1,
        tooLarge = 2,
        unreadable = 3
    };

    int error = ready;
    juce::Image image;
    juce::MemoryBlock bytes;
};

/** The largest file accepted for upload: 5 MiB. */
constexpr juce::int64 maxPhotoFileBytes = 5 * 1024 * 1024;

/** Photo preparation: pure apart from reading the file, so any thread (the profile page runs
    it on the photo cache's decoding thread). */
PreparedPhoto preparePhoto (const juce::File& file);
/** What preparePhoto would refuse from the file's first bytes and size alone (its type, its
    size, a file that cannot be opened), else ready; reads nothing more. */
int checkPhotoFile (const juce::File& file);
PreparedPhoto preparePhotoBytes (const void* data, size_t size);

/** The picked picture decoded upright (by its EXIF orientation), a JPEG at the smallest of
    libjpeg's scales that still fills the preview (core::decodeSizeFor); empty, with a line in
    the run log, when it is refused or does not decode. */
juce::Image decodePickedPhoto (const void* data, size_t size);

juce::String photoErrorText (int code);

/** "jpeg", "png", "webp" from the first bytes, or an empty string. */
juce::String sniffImageType (const void* data, size_t size);

/** The EXIF orientation 1..8 of a JPEG; 1 without a well-formed EXIF block. */
using core::readExifOrientation;

/** The image turned upright for its EXIF orientation (1 and unknown values change nothing). */
juce::Image applyOrientation (const juce::Image& image, int orientation);

/** The centred square of the image on a 256 x 256 white RGB picture. */
juce::Image squarePhoto (const juce::Image& image);

/** Decodes a WebP picture with libwebp into premultiplied ARGB; empty, with a line in the run
    log, when it cannot be decoded or its header claims a size that ImageHeader does not accept. */
juce::Image decodeWebp (const void* data, size_t size);

/** Removes "profile-photo-<id>.jpg", which older versions kept in the preferences folder, and
    logs it under "profile". */
void deleteLegacyLocalPhoto (const juce::String& userId);

} // namespace ravu::ui
