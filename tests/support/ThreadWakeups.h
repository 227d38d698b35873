#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sched.h>

namespace ravu::test
{

/** The value of one field ("voluntary_ctxt_switches", say) of a thread's status file under /proc,
    without the blanks before it; empty where the file or the field is missing. */
inline std::string statusField (const std::filesystem::path& statusPath, const std::string& field)
{
    std::ifstream statusFile (statusPath);
    const auto key = field + ":";

    for (std::string line; std::getline (statusFile, line);)
        if (line.starts_with (key))
            if (const auto start = line.find_first_not_of (" \t", key.size()); start != std::string::npos)
                return line.substr (start);

    return {};
}

inline uint64_t switchesIn (const std::filesystem::path& statusPath)
{
    const auto value = statusField (statusPath, "voluntary_ctxt_switches");
    return value.empty() ? 0 : std::stoull (value);
}

/** The voluntary context switches (each one a sleep that ended) of this process's threads,
    summed per thread name, from /proc/self/task. */
inline std::map<std::string, uint64_t> threadWakeups()
{
    std::map<std::string, uint64_t> result;
    std::error_code error;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream commFile (task.path() / "comm");
        std::string name;

        if (std::getline (commFile, name))
            result[name] += switchesIn (task.path() / "status");
    }

    return result;
}

/** The processors the first thread of this process with that name may run on, as the kernel
    lists them ("0-3,6"); empty without such a thread. */
inline std::string allowedCpusOfThread (const std::string& threadName)
{
    std::error_code error;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream commFile (task.path() / "comm");
        std::string name;

        if (std::getline (commFile, name) && name == threadName)
            return statusField (task.path() / "status", "Cpus_allowed_list");
    }

    return {};
}

/** The scheduling policies (SCHED_OTHER, SCHED_RR, ...) of this process's threads with that
    name, one for each. */
inline std::vector<int> schedulingPoliciesOfThreads (const std::string& threadName)
{
    std::vector<int> result;
    std::error_code error;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream commFile (task.path() / "comm");
        std::string name;

        if (std::getline (commFile, name) && name == threadName)
            result.push_back (sched_getscheduler (std::stoi (task.path().filename().string())));
    }

    return result;
}

/** The voluntary context switches of the calling thread. */
inline uint64_t wakeupsOfThisThread()
{
    return switchesIn ("/proc/thread-self/status");
}

} // namespace ravu::test
