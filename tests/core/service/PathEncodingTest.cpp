/*
 * Runs one table of texts through encodePathPiece and encodeQueryValue and compares each result
 * with its exact expected string.
 */
#include "core/service/PathEncoding.h"

#include <gtest/gtest.h>

using namespace ravu::core;

TEST (PathEncoding, KeepsUnreservedAndEncodesEveryOtherUtf8Byte)
{
    struct Case { const char* piece; const char* path; const char* query; };
    // A path piece of just one or two dots would be resolved as a step in the path, so only there
    // are the dots escaped.
    const Case cases[] = {
        { "Ab9_-.~()", "Ab9_-.~()", "Ab9_-.~()" },
        { "room 1/2", "room%201%2F2", "room%201%2F2" },
        { "a?b#c&d=e%", "a%3Fb%23c%26d%3De%25", "a%3Fb%23c%26d%3De%25" },
        { "한", "%ED%95%9C", "%ED%95%9C" },
        { "m:1+2", "m%3A1%2B2", "m%3A1%2B2" },
        { ".", "%2E", "." },
        { "..", "%2E%2E", ".." },
        { "...", "...", "..." },
        { "a..b", "a..b", "a..b" },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.piece);
        EXPECT_EQ (encodePathPiece (text), c.path) << c.piece;
        EXPECT_EQ (encodeQueryValue (text), c.query) << c.piece;
    }
}
