#pragma once

namespace ravu::core
{

/** Aborts the process, naming the file, the line and the function, when a message manager
    exists and the calling thread is not its thread. Before the message manager exists (the
    start, a test without one) there is no message thread yet and any thread passes. Cheap: a
    call, two loads and a compare; a build without RAVU_THREAD_CHECKS (a release) returns at
    once. Called through RAVU_ASSERT_MESSAGE_THREAD, never directly. */
void checkMessageThread (const char* file, int line, const char* function) noexcept;

} // namespace ravu::core

/** At the entry of a call of a class that belongs to the message thread. Checks in development
    and test builds whatever NDEBUG says, unlike jassert, so every test run proves the rule. */
#define RAVU_ASSERT_MESSAGE_THREAD ::ravu::core::checkMessageThread (__FILE__, __LINE__, __func__)
