#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ravu::test
{

/** Sets (or, for null, removes) an environment variable for a scope and puts it back after. */
struct ScopedEnv
{
    ScopedEnv (const char* n, const char* value) : name (n)
    {
        if (const char* old = std::getenv (n))
            previous = old;
        value != nullptr ? ::setenv (n, value, 1) : ::unsetenv (n);
    }
    ~ScopedEnv() { previous ? ::setenv (name, previous->c_str(), 1) : ::unsetenv (name); }

    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

    const char* name;
    std::optional<std::string> previous;
};

} // namespace ravu::test
