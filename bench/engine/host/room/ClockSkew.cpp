// Preloaded into a dummy JACK server, makes its clock run RAVU_CLOCK_SKEW_PPM parts per million
// fast (negative: slow) against the machine's, as a real device's crystal does against another's:
// the server paces its cycles by the monotonic time it reads, so they come that much sooner.
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>

namespace
{
using ClockGet = int (*) (clockid_t, timespec*);

ClockGet realClock = nullptr;
double factor = 1.0, origin = 0.0;

double seconds (const timespec& t) { return double (t.tv_sec) + double (t.tv_nsec) * 1e-9; }

__attribute__ ((constructor)) void start()
{
    realClock = reinterpret_cast<ClockGet> (dlsym (RTLD_NEXT, "clock_gettime"));
    if (const char* ppm = std::getenv ("RAVU_CLOCK_SKEW_PPM"))
        factor = 1.0 + std::atof (ppm) * 1e-6;
    timespec now {};
    realClock (CLOCK_MONOTONIC, &now);
    origin = seconds (now);
}
} // namespace

extern "C" int clock_gettime (clockid_t id, timespec* t)
{
    const int result = realClock (id, t);
    if (result == 0 && (id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW))
    {
        const double skewed = origin + (seconds (*t) - origin) * factor;
        t->tv_sec = time_t (skewed);
        t->tv_nsec = long ((skewed - double (t->tv_sec)) * 1e9);
    }
    return result;
}
