#include <gtest/gtest.h>

#include "corvel.h"

// This program links with sodium_init wrapped to fail, as libsodium does when it cannot start
// (no usable random source): no engine may be built on a library that did not start.
extern "C" int __wrap_sodium_init (void) { return -1; }

namespace {

TEST (CorvelSodiumFailure, CreationFailsWithItsReason)
{
    CorvelConfig c {};
    c.room_id = 0x77;
    c.peer_id = 0x1111;
    c.version = CORVEL_CONFIG_VERSION;
    c.sample_rate = 48000;
    c.max_block = 256;
    c.latency_frames = 4;
    c.format = CORVEL_FORMAT_PCM16;
    c.channels = 1;
    c.bitrate = 128000;
    CorvelHandles h {};
    EXPECT_EQ (corvel_engine_create (&c, &h), -10);
    EXPECT_EQ (h.audio, nullptr);
    EXPECT_EQ (h.control, nullptr);

    char text[100];
    size_t length = 0;
    ASSERT_EQ (corvel_last_setup_error (text, sizeof text, &length), 0);
    EXPECT_STREQ (text, "libsodium could not be initialised");
}

} // namespace
