#pragma once

#include <string>

namespace ravu::bench
{

/** The value of a --name=value argument, or "" without one. */
inline std::string option (int argc, char** argv, const std::string& name)
{
    const auto prefix = "--" + name + "=";

    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind (prefix, 0) == 0)
            return argv[i] + prefix.size();

    return {};
}

} // namespace ravu::bench
