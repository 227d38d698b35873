#pragma once

#include "core/base/ApiError.h"

#include <optional>
#include <utility>

namespace ravu::core
{

/** The value of calls that returns nothing on success. */
struct Done
{
};

/** The outcome of a service call: the value when it succeeded, the error otherwise. Handed by
    value to the call's callback on the message thread. On success `error` is the default
    error, which callers never read as a failure: test `ok()`. */
template <typename T>
struct [[nodiscard]] Result
{
    std::optional<T> value;
    ApiError error;

    bool ok() const { return value.has_value(); }

    Result (T v) : value (std::move (v)) {}
    Result (ApiError e) : error (std::move (e)) {}
};

} // namespace ravu::core
