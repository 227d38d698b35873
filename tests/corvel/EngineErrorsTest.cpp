/*
 * Pins the numbers and texts that report a failure. Codec errors are checked for value, text and
 * name, a setup error for how it joins its message to that of its cause, and control and receive
 * results for the status codes they map to. The tests share no state and create no engine.
 */
#include <gtest/gtest.h>

#include <opus/opus.h>

#include "packet/CodecError.h"
#include "ControlResult.h"
#include "rt/audio/SetupError.h"
#include "net/ReceiveError.h"

namespace corvel {
namespace {

TEST (CodecError, TextsAndNames)
{
    // In the last two rows -9 and -40 both come back as -8, in value, text and name alike, so
    // neither can be mistaken for the errors that own -9 to -11.
    const struct { CodecError error; std::int32_t value; std::string text, name; } cases[] = {
        { CodecError::invalidFormat(), -11, "stream format must be PCM16 or Opus, 1 or 2 channels", "InvalidFormat" },
        { CodecError::invalidPayload(), -10, "payload is not one 2.5 ms frame of the stated format", "InvalidPayload" },
        { CodecError::outputTooSmall(), -9, "output buffer too small", "OutputTooSmall" },
        { CodecError::opus (-3), -3, std::string ("opus: ") + opus_strerror (-3), "Opus(-3)" },
        { CodecError::opus (-9), -8, std::string ("opus: ") + opus_strerror (-8), "Opus(-8)" },
        { CodecError::opus (-40), -8, std::string ("opus: ") + opus_strerror (-8), "Opus(-8)" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.error.value(), c.value);
        EXPECT_EQ (c.error.text(), c.text);
        EXPECT_EQ (c.error.name(), c.name);
    }
}

TEST (SetupError, DescribesItsChainOfCauses)
{
    const SetupError e ("engine construction failed", SetupError::fromCodec (CodecError::opus (-1)));
    // Ends the test on null, because the next check dereferences the cause.
    ASSERT_NE (e.cause(), nullptr);
    EXPECT_EQ (e.cause()->cause(), nullptr);
    EXPECT_EQ (e.describe(), std::string ("engine construction failed: opus: ") + opus_strerror (-1));
}

TEST (StatusCodes, ControlResultsAndReceiveErrorsMapToInterfaceCodes)
{
    const struct { ControlResult result; std::int32_t status; } control[] = {
        { ControlResult::ok, 0 },
        { ControlResult::ownOrZeroPeer, -1 },
        { ControlResult::peerHasSlot, -2 },
        { ControlResult::noFreeSlot, -3 },
        { ControlResult::ringFull, -4 },
        { ControlResult::slotInactive, -5 },
        { ControlResult::invalidValue, -6 },
    };
    for (const auto& c : control)
        EXPECT_EQ (controlStatus (c.result), c.status);

    // ringFull is -28 here but -4 as a control result, so the status alone tells the two apart.
    EXPECT_EQ (receiveStatus (ReceiveError::notEngine), -20);
    EXPECT_EQ (receiveStatus (ReceiveError::replayed), -26);
    EXPECT_EQ (receiveStatus (ReceiveError::ringFull), -28);
}

} // namespace
} // namespace corvel
