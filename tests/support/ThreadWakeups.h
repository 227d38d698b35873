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

} // namespace ravu::test
