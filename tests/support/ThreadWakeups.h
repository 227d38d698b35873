#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace ravu::test
{

/** The voluntary context switches (each one a sleep that ended) of this process's threads,
    summed per thread name, from /proc/self/task. */
inline std::map<std::string, uint64_t> threadWakeups()
{
    std::map<std::string, uint64_t> result;
    std::error_code error;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream commFile (task.path() / "comm"), statusFile (task.path() / "status");
        std::string name, line;

        if (! std::getline (commFile, name))
            continue;

        while (std::getline (statusFile, line))
            if (line.starts_with ("voluntary_ctxt_switches:"))
                result[name] += std::stoull (line.substr (line.find (':') + 1));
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
        std::ifstream commFile (task.path() / "comm"), statusFile (task.path() / "status");
        std::string name, line;

        if (! std::getline (commFile, name) || name != threadName)
            continue;

        while (std::getline (statusFile, line))
            if (line.starts_with ("Cpus_allowed_list:"))
                return line.substr (line.find_first_not_of (" \t", line.find (':') + 1));
    }

    return {};
}

/** The voluntary context switches of the calling thread. */
inline uint64_t wakeupsOfThisThread()
{
    std::ifstream statusFile ("/proc/thread-self/status");
    std::string line;

    while (std::getline (statusFile, line))
        if (line.starts_with ("voluntary_ctxt_switches:"))
            return std::stoull (line.substr (line.find (':') + 1));

    return 0;
}

} // namespace ravu::test
