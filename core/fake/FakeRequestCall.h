#pragma once

#include "core/fake/FakeRavuServer.h"

#include <map>

namespace ravu::core
{

/** One REST request taken apart for the fake's routes: the path's segments (empty ones
    dropped, each URL-decoded), their joined form, the query table and, once the bearer
    check passed, the signed-in user and the session of the access token. */
struct FakeRavuServer::Call
{
    explicit Call (const HttpRequest& request);

    /** A plus sign as a space and every percent escape as its byte, read as UTF-8. */
    static juce::String decode (const juce::String& text);

    juce::String method;
    juce::var body;
    juce::StringArray segments;
    juce::String path;
    std::map<juce::String, juce::String> query;
    juce::String user;
    juce::String session;
};

} // namespace ravu::core
