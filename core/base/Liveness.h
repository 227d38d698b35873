#pragma once

#include "core/base/Result.h"
#include "core/base/ThreadCheck.h"

#include <functional>
#include <memory>

namespace ravu::core
{

/** An owner's liveness, for answers and tasks that may arrive after it is gone: the owner holds
    one, ends it first thing in its destructor, and each callback keeps a token and does nothing
    once the token says the owner has ended. end() and alive() belong to one thread (the message
    thread); token() may also be taken on a worker the owner joins before it goes. */
class Liveness
{
public:
    /** What a callback keeps in place of the owner's this. */
    class Token
    {
    public:
        Token() = default;

        bool alive() const noexcept
        {
            const auto locked = flag.lock();
            return locked != nullptr && *locked;
        }

    private:
        friend class Liveness;
        explicit Token (std::weak_ptr<const bool> f) : flag (std::move (f)) {}

        std::weak_ptr<const bool> flag;
    };

    Liveness() = default;
    ~Liveness() { end(); }

    Liveness (const Liveness&) = delete;
    Liveness& operator= (const Liveness&) = delete;

    /** From now on every token reads not alive. */
    void end() noexcept
    {
        RAVU_ASSERT_MESSAGE_THREAD;
        *flag = false;
    }

    /** Alive again for tokens taken from now on, for an owner that restarts; tokens taken
        before stay ended. */
    void renew()
    {
        RAVU_ASSERT_MESSAGE_THREAD;
        flag = std::make_shared<bool> (true);
    }

    Token token() const { return Token (flag); }

private:
    std::shared_ptr<bool> flag = std::make_shared<bool> (true);
};

/** A result callback that runs the body only while the owner lives. */
template <typename T, typename Body>
std::function<void (Result<T>)> whileAlive (const Liveness& liveness, Body body)
{
    return [token = liveness.token(), body = std::move (body)] (Result<T> r) mutable
    {
        if (token.alive())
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
