#pragma once

#include "update/TrustedKeys.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ravu::update
{

/** The signed update manifest: the envelope check (Ed25519 over the base64 payload), the strict
    payload rules and the address and version rules they use. Pure functions that return values
    and reasons; any thread. */

/** What a payload must say: product "ravu", the channel and platform asked for, the package
    kinds this platform installs and the download base every address must lie under. */
struct Expectation
{
    juce::String product = "ravu";
    juce::String channel; // empty for a build record, which must carry no channel
    juce::String platform;
    juce::StringArray installableKinds;
    juce::String downloadBase;
};

/** One file of a manifest. */
struct Package
{
    juce::String kind;
    juce::String url;
    juce::String sha256; // 64 lower-case hex digits
    int64_t size = 0;    // bytes
};

/** A verified payload. */
struct Manifest
{
    int32_t build = 0;
    juce::String product, channel, platform, version, commit, released_at, min_os, notes, license, source_url;
    Package package;   // the first entry of "packages" this platform can install
    Package installer; // the optional "installer" object; its kind stays empty
    int32_t rollout = 100;
    juce::StringArray revoked_keys;
    juce::String keyId; // the trusted key whose signature verified
};

/** The envelope's size limit in bytes. */
constexpr size_t maxManifestBytes = 65536;
constexpr int64_t minPackageBytes = 1048576;
constexpr int64_t maxPackageBytes = 1073741824;

/** Installable kinds: "appimage" for "linux", "win-inno" for "windows", "mac-app-zip" for
    "mac", none elsewhere; the download base is the built-in one. */
Expectation expectationFor (const juce::String& platform, const juce::String& channel);

/** Checks the envelope and its payload; reason tells why it failed (empty on success). */
[[nodiscard]] bool verifyEnvelope (const void* body, size_t size, const Expectation& expected, const std::vector<TrustedKey>& keys,
                                   const juce::StringArray& revoked, Manifest& out, juce::String& reason);

/** The payload rules; the failure reason, empty when valid. */
[[nodiscard]] juce::String parsePayload (const juce::var& payload, const Expectation& expected, Manifest& out);

/** One package entry; the failure reason, empty when valid. */
[[nodiscard]] juce::String parsePackage (const juce::var& entry, const juce::String& downloadBase, Package& out);

/** The url lies under the base: a non-empty rest of ASCII letters, digits, "-", ".", "/", "_"
    and "~" whose "/"-separated segments are all non-empty and none "." or "..". */
bool isAllowedUrl (const juce::String& url, const juce::String& downloadBase);

/** One to four "."-separated parts of one to five decimal digits each. */
bool isVersionString (const juce::String& text);

/** a >= b part by part as integers, a missing part counting as 0; false unless both are
    version strings. */
bool versionAtLeast (const juce::String& a, const juce::String& b);

/** The envelope text on one line, keys in the order "signed", "signatures", "keyid", "sig";
    what the publishing side writes. */
juce::String makeEnvelope (const void* payload, size_t size, const juce::String& keyId, const void* signature, size_t signatureSize);

} // namespace ravu::update
