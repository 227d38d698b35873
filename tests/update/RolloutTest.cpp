/*
 * Checks inRollout against a bucket number computed separately, by running the system's sha256sum
 * on the text "id:build", and then checks percentages at and outside both ends of the range.
 */
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

using ravu::update::inRollout;

namespace
{
/** The bucket of the text as the system's own sha256sum computes it: the first four digest
    bytes, big-endian, modulo 100. */
int bucketBySha256sum (const juce::String& text)
{
    juce::ChildProcess process;
    // The text travels as $1 and printf adds no newline, so exactly its UTF-8 bytes are hashed.
    if (! process.start (juce::StringArray { "/bin/sh", "-c", "printf %s \"$1\" | sha256sum", "sh", text }))
        return -1;
    const auto out = process.readAllProcessOutput();
    return (int) (out.substring (0, 8).getHexValue64() % 100);
}

TEST (Rollout, BucketMatchesSha256sum)
{
    const std::pair<const char*, int> installs[] {
        { "0123456789abcdef0123456789abcdef", 10200 },
        { "ffffffffffffffffffffffffffffffff", 10200 },
        { "0123456789abcdef0123456789abcdef", 10201 },
        { "\xed\x95\x9c-install", 7 },
    };
    for (const auto& [idUtf8, build] : installs)
    {
        const auto id = juce::String::fromUTF8 (idUtf8);
        const int bucket = bucketBySha256sum (id + ":" + juce::String (build));
        ASSERT_GE (bucket, 0);
        // A bucket of 41 is out at 41 percent and in at 42.
        EXPECT_FALSE (inRollout (id, build, bucket)) << idUtf8 << " " << build;
        EXPECT_TRUE (inRollout (id, build, bucket + 1)) << idUtf8 << " " << build;
    }
}

TEST (Rollout, Bounds)
{
    // Buckets end at 99, so 100 admits them all.
    EXPECT_TRUE (inRollout ("any", 1, 100));
    EXPECT_TRUE (inRollout ("any", 1, 250));
    EXPECT_FALSE (inRollout ("any", 1, 0));
    EXPECT_FALSE (inRollout ("any", 1, -5));
}

} // namespace
