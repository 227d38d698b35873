#include <cstdlib>

namespace
{

/** Every test program starts on a display that never exists, however the run was started; one
    that needs a display starts an Xvfb of its own and names that one. With no display named the
    framework connects to ":0", which may be another test's Xvfb for the moment, and the program
    dies when that one ends. */
[[maybe_unused]] const int noSharedDisplay = ::setenv ("DISPLAY", ":65000", 1);

} // namespace
