#pragma once

namespace ravu
{

/** The desktop program's crash reports. On a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
    SIGABRT, SIGSYS) or std::terminate, the handler writes a text report
    "Ravu-<yyyymmdd>-<hhmmss>-<pid>.crash" into the per-user "crashes" folder (signal, code,
    address, registers, backtrace, memory map), appends one "[crash]" line to the run log,
    keeps the 10 newest reports and re-raises the signal with its default action. A report the
    disk does not take is removed, and the line gives the error instead of its path. A signal sent
    by another process (kill, sigqueue) is reported as "sent by process N", not as a fault.
    Another thread that crashes meanwhile writes nothing and waits up to 5 s for that report.

    It acts only in the program's own executable ("ravu"); in any other process (the plug-in
    inside a DAW, a test program) installing does nothing. The handler itself uses only
    async-signal-safe calls and runs on an alternate stack, so a stack overflow of the main
    thread is reported too. */

/** Installs the handlers, or sets them again when they are already installed (another
    component may have replaced them). False when not in the program or on a failure. */
bool installCrashHandler();

/** Keeps the `keep` newest reports and logs the status line under "app". */
void crashHandlerStatus (int keep);

} // namespace ravu
