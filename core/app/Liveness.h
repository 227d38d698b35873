#pragma once

#include "core/base/Result.h"

#include <functional>
#include <memory>

namespace ravu::core
{

// The controllers' liveness flag: a shared bool, true from construction, set false first thing
// in the owner's destructor. Answers and tasks hold a weak reference and do nothing once it
// is gone or false. Message thread only.

inline bool isAlive (const std::weak_ptr<bool>& flag)
{
    const auto locked = flag.lock();
    return locked != nullptr && *locked;
}

/** A result callback that runs the body only while the flag lives. */
template <typename T, typename Body>
std::function<void (Result<T>)> whileAlive (const std::shared_ptr<bool>& flag, Body body)
{
    return [weak = std::weak_ptr<bool> (flag), body = std::move (body)] (Result<T> r) mutable
    {
        if (isAlive (weak))
            body (std::move (r));
    };
}

/** Hands the result to a callback that may be empty. */
template <typename T>
void callIfSet (const std::function<void (Result<T>)>& callback, Result<T> result)
{
    if (callback)
        callback (std::move (result));
}

} // namespace ravu::core
