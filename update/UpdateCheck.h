#pragma once

#include "update/HttpGet.h"
#include "update/Manifest.h"

#include <functional>

namespace ravu::update
{

/** The check over the channels of the download host and the decision whether a newer build may
    be offered to this install. Pure functions apart from the getter they are given; the
    updater runs them on its worker thread. */

/** Where a check found its build. The unsigned fallback file is never consulted, so only the
    download host can report a build. */
enum Source
{
    sourceNone = 0,
    sourceDownloadHost = 1,
};

/** "dl" for the download host, "-" otherwise. */
juce::String sourceName (int source);

/** What the updater asks for. */
struct UpdateRequest
{
    juce::String platform;
    juce::String channel = "stable";
    int32_t ownBuild = 0;
    juce::String osVersion; // may be empty
    juce::String installId;
    bool forced = false;    // the service demands an update: no rollout gate
    juce::StringArray rememberedRevoked;
    juce::String downloadBase;
};

struct FetchResult
{
    bool ok = false;          // a build number is known
    int source = sourceNone;
    int32_t build = 0;
    bool available = false;   // a newer build may be offered to this install
    bool osTooOld = false;
    bool notInRollout = false;
    Manifest manifest;
    juce::StringArray toRemember; // key ids newly revoked, to be persisted
    juce::StringArray log;
};

/** Performs one GET: (url, redirects to follow, byte limit, connection timeout ms). */
using HttpGetter = std::function<HttpAnswer (const juce::String&, int, size_t, int)>;

/** Channel "stable" and the built-in download base. */
UpdateRequest makeRequest (const juce::String& platform, int32_t ownBuild, const juce::String& osVersion,
                           const juce::String& installId, const juce::StringArray& rememberedRevoked, bool forced);

/** Admits everyone at 100 or more and nobody at 0 or less; otherwise the install is in when
    the first four bytes of SHA-256 (installId + ":" + build), read big-endian, modulo 100 are
    below the percentage. */
bool inRollout (const juce::String& installId, int32_t build, int rolloutPercent);

/** Fetches "ravu/v1/<channel>/<platform>.json" for "beta" then "stable" (beta channel) or
    "stable" alone, keeps the verified manifests, applies the revocations they carry, takes the
    highest build and decides whether it may be offered. */
[[nodiscard]] FetchResult fetchManifest (const UpdateRequest& request, const std::vector<TrustedKey>& keys, const HttpGetter& get);

} // namespace ravu::update
