/*
 * Checks that calls bound to the message thread pass on that thread and end the process on any
 * other, with a message naming the call. A table lists the calls, and two parametrised tests run
 * each entry, once directly and once from a worker thread.
 */
#include "ServiceRig.h"

#include "core/base/Liveness.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <thread>

namespace ravu::test
{
namespace
{

/** One entry of a message-thread class, called on the rig the fixture holds. */
struct EntryCase
{
    // The form "Class::method" matters: the part after the colons is looked for in the abort
    // message, and the name without them becomes the test's name.
    const char* name;
    std::function<void (ServiceRig&, core::Liveness&)> call;
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the struct.
void PrintTo (const EntryCase& c, std::ostream* os) { *os << c.name; }

const EntryCase entryCases[] = {
    { "AppStore::setMyRtt", [] (ServiceRig& rig, core::Liveness&) { rig.store.setMyRtt (40); } },
    { "AppStore::state", [] (ServiceRig& rig, core::Liveness&) { (void) rig.store.state(); } },
    { "ApiClient::setTokens", [] (ServiceRig& rig, core::Liveness&) { rig.api.setTokens ({}); } },
    { "Liveness::end", [] (ServiceRig&, core::Liveness& liveness) { liveness.end(); } },
};

/** A message manager made on the test's thread, which makes that thread the message thread. */
class MessageThreadCheck : public ::testing::TestWithParam<EntryCase>
{
protected:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override { juce::MessageManager::deleteInstance(); }

    void callFromWorker()
    {
        std::thread worker ([this] { GetParam().call (rig, liveness); });
        // Waits for the worker, so that it does not outlive the rig and the liveness it uses.
        worker.join();
    }

    ServiceRig rig;
    core::Liveness liveness;
};

TEST_P (MessageThreadCheck, PassesOnTheMessageThread)
{
    GetParam().call (rig, liveness);
}

TEST_P (MessageThreadCheck, AbortsNamingTheCallOnAnotherThread)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a bare fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const std::string name (GetParam().name);
    // For "AppStore::setMyRtt" the expected text is "setMyRtt: called off the message thread".
    EXPECT_DEATH (callFromWorker(), name.substr (name.find ("::") + 2) + ": called off the message thread");
}

INSTANTIATE_TEST_SUITE_P (Entries, MessageThreadCheck, ::testing::ValuesIn (entryCases),
                          [] (const auto& info)
                          {
                              std::string name (info.param.name);
                              // Test names may hold only letters, digits and underscores, so
                              // "AppStore::state" becomes "AppStorestate".
                              name.erase (name.find ("::"), 2);
                              return name;
                          });

} // namespace
} // namespace ravu::test
