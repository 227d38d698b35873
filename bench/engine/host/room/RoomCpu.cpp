/*
 * Measures CPU use by differencing two snapshots of Linux's /proc. The constructor takes the
 * first, and end() takes another, matches threads by id and turns the growth in their CPU time
 * into percent of a core. Threads with the same label are summed across processes, which is why
 * busiestThreads() divides by a process count. The machine-wide share comes from the tick totals
 * in /proc/stat.
 */
#include "RoomCpu.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

namespace ravu::bench
{
namespace
{
    struct StatFields
    {
        std::string name;
        double seconds = 0;
        int priority = 0, policy = 0;
    };

    /** The fields of a stat file the window needs: name (2), utime and stime (14, 15),
        rt_priority and policy (40, 41). */
    StatFields readStat (const std::string& path)
    {
        std::ifstream file (path);
        std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        // The name may itself hold spaces or parentheses, so it runs from the first "(" to the
        // last ")".
        const auto open = text.find ('('), close = text.rfind (')');
        StatFields f;

        if (open == std::string::npos || close == std::string::npos || close < open)
            return f;

        f.name = text.substr (open + 1, close - open - 1);
        // Skips the parenthesis and the space after it, so the first word read is field 3.
        std::istringstream rest (text.substr (close + 2));
        std::string field;

        for (int i = 3; i <= 41 && rest >> field; ++i)
        {
            // utime and stime are in clock ticks: 150 + 50 at 100 ticks a second is 2 s.
            if (i == 14 || i == 15)
                f.seconds += std::stod (field) / double (sysconf (_SC_CLK_TCK));
            else if (i == 40)
                f.priority = std::stoi (field);
            else if (i == 41)
                f.policy = std::stoi (field);
        }

        return f;
    }
}

double statCpuSeconds (const std::string& path)
{
    return readStat (path).seconds;
}

// take() reads processes, so that member must stay declared before start.
CpuWindow::CpuWindow (std::vector<pid_t> ids)
    : processes (std::move (ids)), start (take())
{
}

CpuWindow::Sample CpuWindow::take() const
{
    Sample s;

    for (const auto process : processes)
    {
        // With an error code, a process that has already gone yields no threads instead of an
        // exception.
        std::error_code error;

        if (process <= 0)
            continue;

        for (const auto& task : std::filesystem::directory_iterator ("/proc/" + std::to_string (process) + "/task", error))
        {
            const auto f = readStat (task.path().string() + "/stat");
            // Policy 0 is Linux's ordinary scheduling. Others get a suffix, as in "name (rt 10)",
            // which keeps a real-time thread apart from its namesakes.
            const auto label = f.policy != 0 ? f.name + " (rt " + std::to_string (f.priority) + ")" : f.name;
            s.threads.push_back ({ pid_t (std::atoi (task.path().filename().c_str())), label, f.seconds });
        }
    }

    // The first line of /proc/stat: user nice system idle iowait irq softirq steal, in ticks.
    std::ifstream stat ("/proc/stat");
    // Takes the leading word "cpu" so that the numbers line up with ticks.
    std::string cpu;
    stat >> cpu;
    double ticks[8] {};
    for (auto& t : ticks)
        stat >> t;
    for (int i = 0; i < 8; ++i)
    {
        s.allTicks += ticks[i];
        // Idle and iowait, at 3 and 4, count towards the total but not as busy.
        s.busyTicks += i == 3 || i == 4 ? 0.0 : ticks[i];
    }

    return s;
}

// The seconds must be above 0 and match the time since construction. The starting sample is kept,
// so a later call covers a longer window from the same start.
CpuWindow::Use CpuWindow::end (double seconds) const
{
    const auto now = take();
    std::map<std::string, double> byLabel;

    for (const auto& t : now.threads)
    {
        // A thread born within the window counts from 0, and one that ended in it is left out.
        // Going from 1.2 s to 1.7 s over 10 s adds 5 %.
        const auto before = std::find_if (start.threads.begin(), start.threads.end(), [&] (const auto& s) { return s.id == t.id; });
        byLabel[t.label] += (t.seconds - (before != start.threads.end() ? before->seconds : 0.0)) / seconds * 100.0;
    }

    Use use;
    use.threads.assign (byLabel.begin(), byLabel.end());
    std::sort (use.threads.begin(), use.threads.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });
    const auto all = now.allTicks - start.allTicks;
    use.machineBusyPercent = all > 0 ? 100.0 * (now.busyTicks - start.busyTicks) / all : 0.0;
    return use;
}

std::string busiestThreads (const std::vector<CpuWindow::ThreadShare>& threads, int processes, size_t shown)
{
    std::string text;

    for (size_t i = 0; i < std::min (shown, threads.size()); ++i)
    {
        char part[96];
        // The divisor is at least 1, so a count of 0 gives the plain sum. 12 % over 4 processes
        // prints as "3.00 %".
        std::snprintf (part, sizeof part, "%s%s %.2f %%", i > 0 ? ", " : "", threads[i].first.c_str(), threads[i].second / std::max (1, processes));
        text += part;
    }

    return text;
}

} // namespace ravu::bench
