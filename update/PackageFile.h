#pragma once

#include "update/LockedFile.h"
#include "update/Manifest.h"

#include <functional>

namespace ravu::update
{

/** The package download and its checks: size and SHA-256 after the download, and size, the
    ELF header and SHA-256 again from the held-open file just before it is installed. Each
    returns the failure reason, empty on success. Any thread. */

/** GETs the url (no redirects, the connection time-out given) into the file, replacing it.
    Stops with a reason, deleting the partial file, on a status other than 200 ("HTTP " and
    the status), when shouldStop answers true, when the body grows past expectedSize (when
    above 0), on a broken transfer and on a failed write. onProgress gets the running total. */
[[nodiscard]] juce::String downloadTo (const juce::String& url, const juce::File& file, juce::int64 expectedSize, int connectTimeoutMs,
                                       const std::function<bool()>& shouldStop, const std::function<void (juce::int64)>& onProgress);

/** The downloaded file against the package's size and SHA-256. */
[[nodiscard]] juce::String verifyDownloaded (const juce::File& file, const Package& package);

/** The held-open file against the package's size, the ELF header and the SHA-256. */
[[nodiscard]] juce::String verifyBeforeLaunch (LockedFile& file, const Package& package);

/** 64 lower-case hex digits of the file's SHA-256; empty when the file does not exist. */
juce::String sha256OfFile (const juce::File& file);

/** The SHA-256 of the stream's next `length` bytes, or empty when they cannot all be read. */
juce::String sha256OfStream (juce::InputStream& input, juce::int64 length);

/** True when the bytes begin with the ELF magic number. */
bool hasElfHeader (const void* bytes, size_t size);

} // namespace ravu::update
