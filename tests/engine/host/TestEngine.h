#pragma once

#include "corvel.h"

#include <string>
#include <vector>

namespace ravu::test
{

/** A real sound-engine session keyed by room, secret and own name: 48 kHz, blocks of 240
    samples, one input and two output channels, self-monitoring off. Created and destroyed on
    the test thread; process() belongs to the thread that plays the audio thread. */
class TestEngine
{
public:
    static constexpr uint32_t blockFrames = 240;

    TestEngine (const std::string& room, const std::string& secret, const std::string& name);
    ~TestEngine();

    TestEngine (const TestEngine&) = delete;
    TestEngine& operator= (const TestEngine&) = delete;

    bool isValid() const noexcept { return created; }
    CorvelReceiver* receive() const noexcept { return handles.receive; }
    CorvelSender* send() const noexcept { return handles.send; }
    CorvelControl* control() const noexcept { return handles.control; }

    /** One block of a 440 Hz sine of that amplitude through the engine; the output's peak. */
    float process (float amplitude);

private:
    CorvelHandles handles {};
    bool created = false;
    double phase = 0.0;
    std::vector<float> input, left, right;
};

} // namespace ravu::test
