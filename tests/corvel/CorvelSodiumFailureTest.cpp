#include <gtest/gtest.h>

#include "corvel.h"
#include "corvel/support/EngineConfig.h"

// This program links with sodium_init wrapped to fail, as libsodium does when it cannot start
// (no usable random source): no engine may be built on a library that did not start.
extern "C" int __wrap_sodium_init (void) { return -1; }

namespace {

TEST (CorvelSodiumFailure, CreationFailsWithItsReason)
{
    const CorvelConfig c = corvel::test::engineConfig (0x77, 0x1111);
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
