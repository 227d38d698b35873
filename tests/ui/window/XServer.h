#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ravu::test
{

/** A program the test starts and, when it goes, stops (SIGTERM, then SIGKILL if it has not ended
    within 10 s). */
class ChildProgram
{
public:
    /** Starts it; keepFd stays open in the child (-1 for none). */
    ChildProgram (const std::vector<std::string>& arguments, int keepFd = -1);
    ~ChildProgram();

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }

private:
    pid_t pid = -1;
};

/** Openbox on the test's display, ready once the constructor returns (it has claimed the screen). */
class WindowManager
{
public:
    WindowManager();
    bool ready() const { return isReady; }

private:
    ChildProgram program;
    bool isReady = false;
};

} // namespace ravu::test
