#include "shell/app/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/TimeFactor.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace
{


/** A pipe whose ends close with it. */
struct Pipe
{
    Pipe() { [[maybe_unused]] const int made = ::pipe (ends); }
    ~Pipe()
    {
        for (const int fd : ends)
            if (fd >= 0)
                ::close (fd);
    }

    void say (const juce::String& text) const
    {
        [[maybe_unused]] const auto written = ::write (ends[1], text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** What was said, once something was or the limit passed; empty when nothing came. */
    juce::String hear (int limitMs) const
    {
        pollfd in { ends[0], POLLIN, 0 };
        char text[1024] = {};
        if (::poll (&in, 1, ravu::test::scaledMs (limitMs)) <= 0)
            return {};
        const auto got = ::read (ends[0], text, sizeof (text) - 1);
        return got > 0 ? juce::String::fromUTF8 (text, (int) got) : juce::String();
    }

    int ends[2] = { -1, -1 };
};

TEST (SingleInstance, AStartWhileTheCopyRunningQuitsWaitsForItsEndAndThenRuns)
{
    const auto program = "ravutest" + juce::String ((int) ::getpid());
    Pipe quitting, release, answer;

    ravu::test::ChildProcess first ([&] {
        juce::StringArray lines;
        if (! ravu::shell::acquireSingleInstance (program, {}, lines))
            return 1;
        ravu::shell::stopSingleInstanceListener(); // its shutdown has begun
        quitting.say ("quitting");
        return release.hear (60000).isNotEmpty() ? 0 : 2;
    });
    ASSERT_EQ (quitting.hear (60000), "quitting");

    ravu::test::ChildProcess second ([&] {
        juce::StringArray lines;
        const bool runs = ravu::shell::acquireSingleInstance (program, {}, lines);
        answer.say ((runs ? "runs: " : "ends: ") + lines.joinIntoString (" | "));
        return 0;
    });

    // Asked to raise the quitting copy's window, the second start would end at once and leave
    // no copy running; it must still be waiting when the first copy ends.
    auto said = answer.hear (1000);
    release.say ("end");
    EXPECT_EQ (first.wait(), 0);
    if (said.isEmpty())
        said = answer.hear (60000);
    EXPECT_TRUE (said.startsWith ("runs: ")) << said;
    EXPECT_EQ (second.wait(), 0);
}

} // namespace
