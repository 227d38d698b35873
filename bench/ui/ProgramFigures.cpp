// Figures of the built program on a virtual display of its own with openbox, the fake service
// and a temporary home: start to the first painted home screen with --fake-login (a cold start,
// then the median of three warm ones), beside the start to the window and to the home step of the
// sign-in in the same runs; then, signed in and left alone for 10 s, its CPU share of one core over
// the next 10 s and its resident memory, beside the same program resting on the sign-in form and
// a plain framework window (plain_window, built beside it).
// A measuring tool, not a test: nothing here fails on a number. It needs a network namespace of
// its own (the single-instance name):
//   unshare -n sh -c 'ip link set lo up; build/main/bench/program_figures [build/main/shell/ravu]'
#include "support/DisplayNumber.h"

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point t) { return std::chrono::duration<double> (Clock::now() - t).count(); }

pid_t spawn (std::vector<std::string> words, std::vector<std::string> environment)
{
    std::vector<char*> argv, envp;
    for (auto& w : words)
        argv.push_back (w.data());
    argv.push_back (nullptr);
    for (auto& e : environment)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy (&quiet);
    return pid;
}

void stop (pid_t pid)
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }
}

/** Xvfb and openbox, stopped in reverse order at the end. */
struct VirtualScreen
{
    VirtualScreen()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        server = spawn ({ "Xvfb", "-displayfd", std::to_string (fds[1]), "-nolisten", "tcp", "-screen", "0", "1600x1000x24" },
                        { "PATH=/usr/bin:/bin" });
        ::close (fds[1]);
        const auto number = server > 0 ? ravu::test::readDisplayNumber (fds[0], 30000) : std::string();
        ::close (fds[0]);
        if (number.empty())
            return;
        name = ":" + number;
        display = XOpenDisplay (name.c_str());
        if (display == nullptr)
            return;
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        manager = spawn ({ "openbox", "--sm-disable" }, { "PATH=/usr/bin:/bin", "DISPLAY=" + name });
        const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 300 && ! hasProperty (DefaultRootWindow (display), check); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    ~VirtualScreen()
    {
        stop (manager);
        if (display != nullptr)
            XCloseDisplay (display);
        stop (server);
    }

    bool hasProperty (Window w, Atom property) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty (display, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &left, &data);
        if (data != nullptr)
            XFree (data);
        return items > 0;
    }

    /** The first managed, mapped window, or 0. */
    Window programWindow() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_CLIENT_LIST", False), 0, 64, False,
                            XA_WINDOW, &type, &format, &items, &left, &data);
        Window found = 0;
        for (unsigned long i = 0; i < items && found == 0; ++i)
        {
            const Window w = ((Window*) data)[i];
            XWindowAttributes a {};
            if (XGetWindowAttributes (display, w, &a) != 0 && a.map_state == IsViewable)
                found = w;
        }
        if (data != nullptr)
            XFree (data);
        return found;
    }

    /** The pixels of the window's area as 0xRRGGBB, row by row; empty when it cannot be read. */
    std::vector<unsigned long> pixels (Window w, int width, int height) const
    {
        std::vector<unsigned long> out;
        XImage* image = XGetImage (display, w, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return out;
        out.reserve ((size_t) width * (size_t) height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back (XGetPixel (image, x, y) & 0xFFFFFF);
        XDestroyImage (image);
        return out;
    }

    pid_t server = 0, manager = 0;
    std::string name;
    Display* display = nullptr;
};

/** At most 0.5 % of the pixels differ by more than 32 in a channel. */
bool alike (const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : { 0, 8, 16 })
            if (std::abs ((int) ((a[i] >> shift) & 0xFF) - (int) ((b[i] >> shift) & 0xFF)) > 32)
            {
                ++differing;
                break;
            }
    return differing * 200 <= a.size();
}

// The sidebar's upper part: the loading and sign-in screens have nothing there.
constexpr int bandWidth = 240, bandHeight = 400;

struct Run
{
    double window = -1, homeStep = -1, homePainted = -1;
    std::vector<unsigned long> band;
};

class Program
{
public:
    /** The program on the fake service, signed in or not, or the plain window given. */
    Program (const VirtualScreen& s, const juce::File& home, bool signedIn, const std::string& plainWindow = {})
        : screen (s), log (home.getChildFile (".config/RAVU/logs/app.log"))
    {
        std::vector<std::string> words { program, "--server=fake", "--fake-seed=1" };
        if (signedIn)
            words.push_back ("--fake-login");
        if (! plainWindow.empty())
            words = { plainWindow };
        started = Clock::now();
        pid = spawn (words, { "PATH=/usr/bin:/bin", "HOME=" + home.getFullPathName().toStdString(), "DISPLAY=" + s.name,
                              "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ravu-figures-bus" });
    }

    ~Program() { stop (pid); }

    /** Follows the start until the window shows the band (or, without one, until the step is
        logged and the window has rested 3 s, when the band is taken). */
    Run follow (const std::vector<unsigned long>& band, const char* step)
    {
        Run r;
        Window w = 0;
        while (secondsSince (started) < 30 && (r.homePainted < 0 || r.homeStep < 0))
        {
            if (w == 0 && (w = screen.programWindow()) != 0)
                r.window = secondsSince (started);
            if (r.homeStep < 0 && log.loadFileAsString().contains (juce::String::fromUTF8 (step)))
                r.homeStep = secondsSince (started);
            if (w != 0 && r.homePainted < 0)
            {
                if (band.empty() && r.homeStep >= 0)
                {
                    std::this_thread::sleep_for (std::chrono::seconds (3));
                    r.band = screen.pixels (w, bandWidth, bandHeight);
                    r.homePainted = 0;
                }
                else if (! band.empty() && alike (screen.pixels (w, bandWidth, bandHeight), band))
                    r.homePainted = secondsSince (started);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return r;
    }

    /** CPU share of one core over the seconds, after resting first, and VmRSS in MB. */
    std::pair<double, long> rest (int restSeconds, int measureSeconds) const
    {
        std::this_thread::sleep_for (std::chrono::seconds (restSeconds));
        const auto t0 = ticks();
        std::this_thread::sleep_for (std::chrono::seconds (measureSeconds));
        const double share = (double) (ticks() - t0) / (double) ::sysconf (_SC_CLK_TCK) / measureSeconds;
        long rss = -1;
        for (auto line : juce::StringArray::fromLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString()))
            if (line.startsWith ("VmRSS:"))
                rss = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024;
        return { share, rss };
    }

    static inline std::string program;

private:
    long long ticks() const
    {
        // utime and stime, the 14th and 15th fields; the name before them may hold blanks.
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat, " ", "");
        return fields[12].getLargeIntValue() + fields[13].getLargeIntValue();
    }

    const VirtualScreen& screen;
    juce::File log;
    Clock::time_point started;
    pid_t pid = 0;
};

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

} // namespace

int main (int argc, char** argv)
{
    Program::program = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "build/main/shell/ravu").getFullPathName().toStdString();
    const VirtualScreen screen;
    if (screen.display == nullptr)
    {
        std::fprintf (stderr, "program figures: no virtual display\n");
        return 1;
    }
    const auto work = juce::File::createTempFile ("ravu-figures");
    work.createDirectory();
    const char* const homeStep = "[auth] 화면 단계: 불러오는 중 → 홈";

    // The cold start takes the picture of the painted home screen the warm ones wait for.
    Run cold;
    {
        Program p (screen, work.getChildFile ("cold"), true);
        cold = p.follow ({}, homeStep);
    }
    if (cold.band.empty())
    {
        std::fprintf (stderr, "program figures: the home screen never came\n");
        work.deleteRecursively();
        return 1;
    }
    std::vector<double> windows, steps, painted;
    double cpu = 0;
    long rss = 0;
    for (int i = 0; i < 3; ++i)
    {
        Program p (screen, work.getChildFile ("warm" + juce::String (i)), true);
        const auto r = p.follow (cold.band, homeStep);
        windows.push_back (r.window);
        steps.push_back (r.homeStep);
        painted.push_back (r.homePainted);
        if (i == 2)
            std::tie (cpu, rss) = p.rest (10, 10);
    }
    double loginCpu = 0;
    long loginRss = 0;
    {
        Program p (screen, work.getChildFile ("signed-out"), false);
        p.follow ({}, "[auth] 화면 단계: 불러오는 중 → 로그인");
        std::tie (loginCpu, loginRss) = p.rest (7, 10);
    }
    double plainCpu = 0;
    long plainRss = 0;
    {
        const auto plain = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("plain_window");
        Program p (screen, work.getChildFile ("plain"), false, plain.getFullPathName().toStdString());
        while (screen.programWindow() == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        std::tie (plainCpu, plainRss) = p.rest (7, 10);
    }
    work.deleteRecursively();

    const double paintedWarm = median (painted);
    std::printf ("start to the first painted home screen (--fake-login), warm: %.2f s (median of %.2f %.2f %.2f; goal < 1.5 s: %.2fx)\n",
                 paintedWarm, painted[0], painted[1], painted[2], paintedWarm / 1.5);
    std::printf ("  the cold start, to the home step logged: %.2f s\n", cold.homeStep);
    std::printf ("  beside, in the same warm runs: the window %.2f s, the home step logged %.2f s (painted / step %.2f)\n", median (windows),
                 median (steps), paintedWarm / median (steps));
    std::printf ("idle CPU, signed in at home, 10 s after 10 s of rest: %.2f %% of one core (goal <= 1 %%: %.2fx the goal)\n", cpu * 100, cpu * 100);
    std::printf ("  beside: on the sign-in form %.2f %% (ratio %.2f); a plain framework window %.2f %% (ratio %.2f)\n", loginCpu * 100,
                 loginCpu > 0 ? cpu / loginCpu : 0.0, plainCpu * 100, plainCpu > 0 ? cpu / plainCpu : 0.0);
    std::printf ("resident memory at home: %ld MB (goal < 250 MB: %.2fx); on the sign-in form %ld MB (ratio %.2f); a plain window %ld MB\n",
                 rss, rss / 250.0, loginRss, loginRss > 0 ? (double) rss / (double) loginRss : 0.0, plainRss);
    return 0;
}
