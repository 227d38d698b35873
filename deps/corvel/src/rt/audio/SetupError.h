#pragma once
// Failure of building or reconfiguring an engine instance: a text with an optional chain of
// causes. Set-up runs off the real-time paths, so this may allocate freely.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "packet/CodecError.h"

namespace corvel {

class SetupError
{
public:
    explicit SetupError (std::string text) : message (std::move (text)) {}
    SetupError (std::string text, SetupError cause)
        : message (std::move (text)), next (std::make_shared<const SetupError> (std::move (cause))) {}

    // A codec failure met during set-up, carrying the codec's text.
    static SetupError fromCodec (const CodecError& e) { return SetupError (e.text()); }

    const std::string& text() const { return message; }
    const SetupError* cause() const { return next.get(); }

    // The text followed by each cause's, joined by ": ".
    std::string describe() const
    {
        auto all = message;
        for (auto* c = cause(); c != nullptr; c = c->cause())
            all += ": " + c->message;
        return all;
    }

private:
    std::string message;
    std::shared_ptr<const SetupError> next;
};

// Outcome of a set-up step that returns nothing: empty on success.
using SetupStatus = std::optional<SetupError>;

// Outcome of a set-up step that returns a value: either the value or the error.
template <typename T>
class SetupResult
{
public:
    SetupResult (T v) : content (std::move (v)) {}
    SetupResult (SetupError e) : failure (std::move (e)) {}

    bool ok() const { return content.has_value(); }
    T& value() { return *content; }
    T take() { return std::move (*content); }
    const SetupError& error() const { return *failure; }

private:
    std::optional<T> content;
    std::optional<SetupError> failure;
};

} // namespace corvel
