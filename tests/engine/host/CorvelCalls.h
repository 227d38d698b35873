#pragma once

#include "corvel.h"

#include <string>
#include <vector>

namespace ravu::test
{

/** What the sound engine is handed: while an object of this class lives, every call of this test
    program to the engine's creation, its derivation and its message-thread setters is kept as a
    line of text, in order, with the control handle it addressed. The program is linked with those
    functions wrapped (see CMakeLists.txt); the wrappers pass every call on unchanged, and only
    a peer's information can be made to tell another jitter-buffer target.

    A line is the function's name without "corvel_" and "control_", then its arguments: numbers in
    decimal, floats with six significant digits, a peer id as the name it was derived from. A
    creation reads "engine_create room/secret/peer rate R block B latency L format F channels C
    bitrate X version V", the texts being the derivation whose key and ids the configuration
    carries (or "?"). Any thread may call; one object at a time. */
class CorvelCalls
{
public:
    CorvelCalls();
    ~CorvelCalls();

    CorvelCalls (const CorvelCalls&) = delete;
    CorvelCalls& operator= (const CorvelCalls&) = delete;

    /** The lines addressed to that control handle since its last creation, the creation first. */
    std::vector<std::string> session (const CorvelControl* control) const;

    /** Forgets the lines kept so far; the sessions stay known. */
    void clear();

    /** From now on the engine's peer information reports this jitter-buffer target, as a peer's
        network might make the engine choose. */
    void reportJitterBufferMs (float ms);

    /** How often a peer's information was read through that control handle with that target in it. */
    int reportsRead (const CorvelControl* control) const;
};

} // namespace ravu::test
