#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace ravu::bench
{

/** User plus system CPU seconds in a /proc stat file of a process or a thread, 0 when unreadable. */
double statCpuSeconds (const std::string& path);

/** What some processes took of the CPU over a window, per thread and on the whole machine: opened
    at the window's start with their ids, read at its end. One thread only. */
class CpuWindow
{
public:
    /** A thread's CPU in % of a core over the window, named by its name and, for a real-time
        one, its policy and priority (JACK's process thread often has its process's name). */
    using ThreadShare = std::pair<std::string, double>;

    struct Use
    {
        std::vector<ThreadShare> threads; // summed over the processes, the busiest first
        double machineBusyPercent = 0;     // of all cores, whoever took it
    };

    explicit CpuWindow (std::vector<pid_t> processes);

    Use end (double seconds) const;

private:
    struct Sample
    {
        struct Thread
        {
            pid_t id;
            std::string label;
            double seconds;
        };

        std::vector<Thread> threads;
        double busyTicks = 0, allTicks = 0;
    };

    std::vector<pid_t> processes;
    Sample start;

    Sample take() const;
};

/** Ravu's CPU per process against a reference's in the same run: its goal is at most 1.2 times
    on a quiet machine and 1.5 times on a loaded one (a quarter or more of every core busy). */
struct CpuGoal
{
    static constexpr double quietRatio = 1.2, loadedRatio = 1.5, loadedBusyPercent = 25.0;

    static double ratioFor (double machineBusyPercent)
    {
        return machineBusyPercent >= loadedBusyPercent ? loadedRatio : quietRatio;
    }
};

/** The busiest threads as "name 1.2 %, ..." after dividing by the count of processes. */
std::string busiestThreads (const std::vector<CpuWindow::ThreadShare>& threads, int processes, size_t shown = 4);

} // namespace ravu::bench
