#include "MessagePump.h"

#include "support/HangWatch.h"
#include "support/TimeFactor.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace juce
{
// One step of JUCE's Linux message loop; the library's own loops call it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ravu::test
{
namespace
{
    /** The main thread becomes the message thread before the first test. */
    class MessageThread : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            printStacksOnCrash();
            juce::MessageManager::getInstance();
        }

        void TearDown() override
        {
            const auto watch = watchTheEnd ("the framework's shutdown");
            juce::DeletedAtShutdown::deleteAll();
            juce::MessageManager::deleteInstance();
        }
    };

    [[maybe_unused]] const auto* const messageThread = ::testing::AddGlobalTestEnvironment (new MessageThread);

    /** The framework's Linux loop keeps the callbacks of a pass in one list, which a pass started
        from inside one of them refills while the outer pass still walks it: a pump from inside a
        callback fails the test instead of dispatching, before that crashes it now and then. */
    class Pumping
    {
    public:
        Pumping() : nested (depth++ > 0)
        {
            if (nested)
                ADD_FAILURE() << "the messages were pumped from inside one of their callbacks";
        }

        ~Pumping() { --depth; }

        const bool nested;

    private:
        static inline int depth = 0;
    };
}

bool pumpMessagesUntil (const std::function<bool()>& done, int patienceMs)
{
    const Pumping pumping;
    if (pumping.nested)
        return done();

    const auto deadline = deadlineIn (std::chrono::milliseconds (patienceMs));

    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return done();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

bool pumpMessagesAsleepUntil (const std::function<bool()>& done, int patienceMs)
{
    const Pumping pumping;
    if (pumping.nested)
        return done();

    std::atomic<bool> finished { false };
    std::thread watcher ([&]
    {
        const auto deadline = deadlineIn (std::chrono::milliseconds (patienceMs));

        while (! done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        finished = true;
        juce::MessageManager::callAsync ([] {});   // ends the loop's sleep
    });

    while (! finished)
        juce::dispatchNextMessageOnSystemQueue (false);

    watcher.join();
    return done();
}

} // namespace ravu::test
