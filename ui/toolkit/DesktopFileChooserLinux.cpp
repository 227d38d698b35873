/*
 * Picks one file through whichever chooser the Linux desktop offers and hands the answer back on
 * the message thread. open() chains callbacks: the start folder first, then the kind of chooser,
 * then openWith(), which asks the portal over D-Bus, runs a helper program or shows a
 * juce::FileChooser. D-Bus calls and programs go through one Platform, whose private GLib context
 * is pumped by a 20 ms timer, so their answers arrive only while that timer runs. Pending
 * operations are counted, and the timer stops itself once none is left and no portal signal is
 * awaited.
 */
#include "ui/toolkit/DesktopFileChooser.h"

#include "core/base/SessionBus.h"
#include "core/model/UserPrefs.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ravu::ui
{
namespace
{

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";

/** The session bus's address as GLib would take it, or empty when none is named. */
std::string sessionBusAddress()
{
    if (! core::sessionBusNamed())
        return {};
    // A variable that is set but empty counts as unset.
    if (const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return address;
    // The user bus's usual socket: a runtime directory of /run/user/1000 gives
    // unix:path=/run/user/1000/bus.
    return std::string ("unix:path=") + std::getenv ("XDG_RUNTIME_DIR") + "/bus";
}

bool onPath (const char* program)
{
    gchar* found = g_find_program_in_path (program);
    g_free (found);
    return found != nullptr;
}

/** The chooser started as a program, in order of preference, without a portal. */
DesktopFileChooser::Kind programKind()
{
    if (onPath ("zenity"))
        return DesktopFileChooser::Kind::zenity;
    if (onPath ("kdialog"))
        return DesktopFileChooser::Kind::kdialog;
    return DesktopFileChooser::Kind::framework;
}

juce::StringArray programArguments (DesktopFileChooser::Kind kind, const DesktopFileChooser::Request& request, const juce::File& folder)
{
    // The trailing slash marks the path as a folder to open in; without it the last folder's name
    // could be taken for a file to preselect.
    const auto start = folder.getFullPathName() + "/";
    const auto patterns = request.patterns.joinIntoString (" ");
    // Both programs take the patterns separated by spaces but want the filter written differently:
    // "Audio | *.wav *.mp3" for zenity, "Audio (*.wav *.mp3)" for kdialog.
    if (kind == DesktopFileChooser::Kind::zenity)
        return { "zenity", "--file-selection", "--title=" + request.title, "--filename=" + start,
                 "--file-filter=" + request.title + " | " + patterns };
    return { "kdialog", "--title", request.title, "--getopenfilename", start, request.title + " (" + patterns + ")" };
}

/** The portal's options: a token naming the request, the filter, the start folder. */
GVariant* portalOptions (const DesktopFileChooser::Request& request, const juce::File& folder, const std::string& token)
{
    GVariantBuilder patterns;
    g_variant_builder_init (&patterns, G_VARIANT_TYPE ("a(us)"));
    // In the portal's filter format the number before each text tells its kind: 0 is a glob
    // pattern, 1 would be a MIME type.
    for (const auto& p : request.patterns)
        g_variant_builder_add (&patterns, "(us)", 0u, p.toRawUTF8());
    GVariantBuilder filters;
    g_variant_builder_init (&filters, G_VARIANT_TYPE ("a(sa(us))"));
    // Handing over the address of the inner builder ends and consumes it, so patterns needs no end
    // or clear of its own. The same goes for options below.
    g_variant_builder_add (&filters, "(sa(us))", request.title.toRawUTF8(), &patterns);

    GVariantBuilder options;
    g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add (&options, "{sv}", "handle_token", g_variant_new_string (token.c_str()));
    g_variant_builder_add (&options, "{sv}", "modal", g_variant_new_boolean (TRUE));
    g_variant_builder_add (&options, "{sv}", "filters", g_variant_builder_end (&filters));
    // The portal expects this path as a zero-terminated byte array, not as a string, because file
    // names need not be valid UTF-8.
    g_variant_builder_add (&options, "{sv}", "current_folder", g_variant_new_bytestring (folder.getFullPathName().toRawUTF8()));
    // The result is a floating reference; the D-Bus call it is passed to takes it over, so the
    // caller does not release it.
    return g_variant_new ("(ssa{sv})", "", request.title.toRawUTF8(), &options);
}

/** The first file of a portal's Response, or a default File when the user cancelled. */
juce::File portalAnswer (GVariant* parameters)
{
    // Preset to a value other than 0, since only 0 means that a file was chosen.
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get (parameters, "(u@a{sv})", &response, &results);
    juce::File file;
    const gchar** uris = nullptr;
    if (response == 0 && g_variant_lookup (results, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr)
        if (gchar* path = g_filename_from_uri (uris[0], nullptr, nullptr))
        {
            file = juce::File (juce::String::fromUTF8 (path));
            g_free (path);
        }
    // Only the array is ours to free. Its strings point into results, which is why results is
    // released last.
    g_free (uris);
    g_variant_unref (results);
    return file;
}

} // namespace

/** The GLib side: a main context of its own, iterated by the timer while something is pending,
    so every GIO answer arrives on the message thread without a GLib loop of its own there. */
struct DesktopFileChooser::Platform
{
    using Then = std::function<void (GObject*, GAsyncResult*)>;

    // The user_data of one GIO call. It holds its own reference to the cancellable that was
    // current when the call began, because cancel() gives the Platform a new one.
    struct Step
    {
        Platform* platform;
        GCancellable* cancellable;
        Then then;
    };

    ~Platform()
    {
        cancel();
        // Cancelled operations still answer once; their steps must be freed before the context.
        while (outstanding > 0)
            g_main_context_iteration (context, TRUE);
        // Runs what is still queued without waiting, such as the notification that frees a
        // subscription's callback.
        while (g_main_context_iteration (context, FALSE)) {}
        g_object_unref (cancellable);
        g_main_context_unref (context);
    }

    // A portal request is answered by a signal and not by a GIO result, so a live subscription
    // counts as pending work too.
    bool busy() const { return outstanding > 0 || subscription != 0; }

    /** user_data for a GIO call: the step is run on its answer unless cancelled meanwhile. */
    gpointer step (Then then)
    {
        // Counted here and taken off in answered(), so each step made must be handed to exactly
        // one GIO call with answered as its callback.
        ++outstanding;
        return new Step { this, G_CANCELLABLE (g_object_ref (cancellable)), std::move (then) };
    }

    static void answered (GObject* source, GAsyncResult* result, gpointer data)
    {
        // Takes ownership, so the step is freed whether or not its function runs.
        std::unique_ptr<Step> s (static_cast<Step*> (data));
        --s->platform->outstanding;
        // Tests the step's own cancellable, not the Platform's. An operation that had already
        // succeeded when cancel() came is therefore dropped as well.
        if (! g_cancellable_is_cancelled (s->cancellable))
            s->then (source, result);
        g_object_unref (s->cancellable);
    }

    /** Runs f with this context as the thread's default, so GIO answers arrive here. */
    template <typename F>
    void inContext (F&& f)
    {
        // GIO remembers the thread's default context at the moment a call starts. Without the
        // push, answers would go to the global context, which nothing here iterates.
        g_main_context_push_thread_default (context);
        f();
        g_main_context_pop_thread_default (context);
    }

    // Calls back with the connection, or with null when it fails. With no address named the
    // callback runs at once, before this returns.
    void connect (std::function<void (GDBusConnection*)> connected)
    {
        const auto address = sessionBusAddress();
        if (address.empty())
            return connected (nullptr);
        inContext ([&] {
            // The message bus flag makes GLib register with the bus and receive a unique name,
            // which openPortal() needs to work out its request path.
            g_dbus_connection_new_for_address (address.c_str(),
                                               GDBusConnectionFlags (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, cancellable, answered, step ([this, connected] (GObject*, GAsyncResult* r) {
                                                   // findKind() can run twice without a cancel()
                                                   // between, so a connection from an earlier run is
                                                   // released first.
                                                   g_clear_object (&bus);
                                                   bus = g_dbus_connection_new_for_address_finish (r, nullptr);
                                                   connected (bus);
                                               }));
        });
    }

    // Needs an open bus. replied gets null when the call fails, and the reply is released as soon
    // as it returns, so a callback that wants to keep the reply must take its own reference.
    void call (const char* destination, const char* path, const char* interface, const char* method, GVariant* parameters,
               std::function<void (GVariant*)> replied)
    {
        inContext ([&] {
            g_dbus_connection_call (bus, destination, path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                    -1, cancellable, answered, step ([replied] (GObject* source, GAsyncResult* r) {
                                        GVariant* reply = g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), r, nullptr);
                                        replied (reply);
                                        if (reply != nullptr)
                                            g_variant_unref (reply);
                                    }));
        });
    }

    /** Whether the portal is running or the bus can start it, asked without starting it. */
    void askPortal (std::function<void (bool)> answer)
    {
        call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
              g_variant_new ("(s)", portalName), [this, answer] (GVariant* reply) {
                  gboolean owned = FALSE;
                  // Without an answer the portal counts as absent, and the second question is not
                  // asked.
                  if (reply == nullptr)
                      return answer (false);
                  g_variant_get (reply, "(b)", &owned);
                  if (owned)
                      return answer (true);
                  call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                        [answer] (GVariant* names) {
                            bool activatable = false;
                            if (names != nullptr)
                            {
                                GVariantIter* iter = nullptr;
                                const gchar* name = nullptr;
                                // The iterator is allocated and must be freed below, while each
                                // name is only borrowed from the reply.
                                g_variant_get (names, "(as)", &iter);
                                while (g_variant_iter_next (iter, "&s", &name))
                                    activatable = activatable || std::string (name) == portalName;
                                g_variant_iter_free (iter);
                            }
                            answer (activatable);
                        });
              });
    }

    /** Starts the program and reads its standard output when it ends. */
    void run (const juce::StringArray& arguments, std::function<void (bool exitedWell, const juce::String& output)> ended)
    {
        // texts owns the characters that argv points to. It is filled completely before argv is
        // built, because a growing vector may move its strings.
        std::vector<std::string> texts;
        for (const auto& a : arguments)
            texts.push_back (a.toStdString());
        std::vector<const gchar*> argv;
        for (const auto& t : texts)
            argv.push_back (t.c_str());
        // GLib finds the end of the arguments by this null.
        argv.push_back (nullptr);

        process = g_subprocess_newv (argv.data(), GSubprocessFlags (G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), nullptr);
        // The program could not be started, so the failure is reported at once, before run()
        // returns.
        if (process == nullptr)
            return ended (false, {});
        inContext ([&] {
            g_subprocess_communicate_utf8_async (process, nullptr, cancellable, answered, step ([this, ended] (GObject*, GAsyncResult* r) {
                gchar* output = nullptr;
                const bool read = g_subprocess_communicate_utf8_finish (process, r, &output, nullptr, nullptr) != FALSE;
                // The exit status has a meaning only for a program that ended by itself, not for
                // one killed by a signal, so that is asked first.
                const bool well = read && g_subprocess_get_if_exited (process) && g_subprocess_get_exit_status (process) == 0;
                const auto text = juce::String::fromUTF8 (output != nullptr ? output : "");
                g_free (output);
                // Cleared before ended runs, because ended may start the next program: the folder
                // lookup can lead straight to zenity, whose process clearing afterwards would
                // drop.
                g_clear_object (&process);
                ended (well, text);
            }));
        });
    }

    /** Asks the portal for a file; unanswerable (no chooser behind the portal) calls back failed. */
    void openPortal (const Request& request, const juce::File& folder, std::function<void (bool failed, const juce::File&)> answer)
    {
        // A random token gives each request a path of its own.
        const std::string token = "ravu" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).toStdString();
        // The portal builds the request path from the caller's unique name without its colon and
        // with dots turned to underscores: ":1.42" becomes "1_42", and the path ends in
        // /request/1_42/ plus the token.
        std::string sender = g_dbus_connection_get_unique_name (bus) + 1;
        for (auto& c : sender)
            c = c == '.' ? '_' : c;
        handle = std::string (portalPath) + "/request/" + sender + "/" + token;
        // Subscribed before the call goes out, so a Response sent very early is not missed.
        subscribe (answer);
        call (portalName, portalPath, "org.freedesktop.portal.FileChooser", "OpenFile", portalOptions (request, folder, token),
              [this, answer] (GVariant* reply) {
                  if (reply == nullptr)
                      return unsubscribe(), answer (true, {});
                  const gchar* path = nullptr;
                  g_variant_get (reply, "(&o)", &path);
                  if (handle != path) // a portal older than handle_token
                  {
                      // The portal chose another path, so the subscription moves there. handle has
                      // to follow, since cancel() closes the request by it.
                      unsubscribe();
                      handle = path;
                      subscribe (answer);
                  }
              });
    }

    void subscribe (std::function<void (bool, const juce::File&)> answer)
    {
        // Belongs to the subscription: GLib calls the function given last to free it once the
        // subscription has ended.
        auto* held = new std::function<void (bool, const juce::File&)> (std::move (answer));
        inContext ([&] {
            subscription = g_dbus_connection_signal_subscribe (
                bus, nullptr, "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                [] (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
                    auto& self = *static_cast<std::function<void (bool, const juce::File&)>*> (data);
                    self (false, portalAnswer (parameters));
                },
                held, [] (gpointer data) { delete static_cast<std::function<void (bool, const juce::File&)>*> (data); });
        });
    }

    // May be called repeatedly: after a failed call openPortal() has already unsubscribed when
    // openWith() does so again.
    void unsubscribe()
    {
        if (subscription != 0)
            g_dbus_connection_signal_unsubscribe (bus, subscription);
        subscription = 0;
    }

    /** Drops what is under way: the program is ended, the portal's request closed. */
    void cancel()
    {
        // A cancelled cancellable stays cancelled, so later work gets a new one. The old steps are
        // not taken off outstanding here; they still answer and count themselves down.
        g_cancellable_cancel (cancellable);
        g_object_unref (cancellable);
        cancellable = g_cancellable_new();
        if (process != nullptr)
            g_subprocess_force_exit (process);
        g_clear_object (&process);
        if (subscription != 0)
        {
            // Sent without a callback, so it adds nothing to outstanding. It needs both bus and
            // handle and so comes before they are given up.
            g_dbus_connection_call (bus, portalName, handle.c_str(), "org.freedesktop.portal.Request", "Close", nullptr, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
            unsubscribe();
        }
        g_clear_object (&bus);
    }

    // A private context: pumping it from the timer runs this object's answers and nobody else's
    // sources.
    GMainContext* context = g_main_context_new();
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    // The helper program under way, or null. Owned.
    GSubprocess* process = nullptr;
    std::string handle;
    // 0 when no Response is awaited.
    guint subscription = 0;
    int outstanding = 0;
};

DesktopFileChooser::DesktopFileChooser() : platform (std::make_unique<Platform>()) {}

// Defaulted here because Platform must be a complete type for its unique_ptr to destroy it.
DesktopFileChooser::~DesktopFileChooser() = default;

void DesktopFileChooser::timerCallback()
{
    // Handles everything that is ready without waiting, so the message thread is not held up.
    while (g_main_context_iteration (platform->context, FALSE)) {}
    if (! platform->busy())
        stopTimer();
}

void DesktopFileChooser::findKind (std::function<void (Kind)> found)
{
    JUCE_ASSERT_MESSAGE_THREAD
    startTimer (20);
    // Without a bus there is no portal to ask, so the programs on PATH are tried directly.
    platform->connect ([this, found] (GDBusConnection* bus) {
        if (bus == nullptr)
            return found (programKind());
        platform->askPortal ([found] (bool portal) { found (portal ? Kind::portal : programKind()); });
    });
}

void DesktopFileChooser::findStartFolder (const juce::String& folderKey, std::function<void (const juce::File&)> found)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::File remembered (core::UserPrefs().getValue (folderKey));
    // The remembered folder may have been deleted or be on a drive that is not mounted, so it is
    // checked each time. When it holds, the answer comes at once and the timer is not needed.
    if (juce::File::isAbsolutePath (remembered.getFullPathName()) && remembered.isDirectory())
        return found (remembered);
    startTimer (20);
    platform->run ({ "xdg-user-dir", "MUSIC" }, [found] (bool well, const juce::String& output) {
        // The program ends its line with a newline: "/home/u/Music\n" becomes "/home/u/Music".
        const auto path = output.upToFirstOccurrenceOf ("\n", false, false);
        const bool music = well && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
        found (music ? juce::File (path) : juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    });
}

// Steps of an earlier request are cancelled before the new chain starts, so they cannot go on to
// show a second chooser.
void DesktopFileChooser::open (const Request& request, Chosen chosen)
{
    JUCE_ASSERT_MESSAGE_THREAD
    platform->cancel();
    framework.reset();
    findStartFolder (request.folderKey, [this, request, chosen] (const juce::File& folder) {
        findKind ([this, request, chosen, folder] (Kind found) { openWith (found, request, folder, chosen); });
    });
}

void DesktopFileChooser::openWith (Kind found, const Request& request, const juce::File& folder, Chosen chosen)
{
    kind = found;
    // The file's folder is kept for the next time; a cancel keeps what was there.
    auto done = [key = request.folderKey, chosen] (const juce::File& file) {
        // A default File stands for a cancel.
        if (file != juce::File())
        {
            core::UserPrefs prefs;
            prefs.setValue (key, file.getParentDirectory().getFullPathName());
            (void) prefs.save();
        }
        // Later, so the caller may delete this chooser from its answer.
        juce::MessageManager::callAsync ([chosen, file] { chosen (file); });
    };

    if (found == Kind::portal)
    {
        // programKind() never returns portal, so a failed portal leads to one more attempt and not
        // to a loop.
        platform->openPortal (request, folder, [this, request, folder, chosen, done] (bool failed, const juce::File& file) {
            // A request has one Response. A subscription left in place would keep busy() true and
            // the timer running.
            platform->unsubscribe();
            if (failed)
                return openWith (programKind(), request, folder, chosen);
            done (file);
        });
        return;
    }
    if (found != Kind::framework)
    {
        platform->run (programArguments (found, request, folder), [done] (bool well, const juce::String& output) {
            const auto path = output.upToFirstOccurrenceOf ("\n", false, false);
            // A program that ended with an error, as after a cancel, or printed no absolute path
            // counts as no choice.
            done (well && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
        });
        return;
    }
    // Kept in a member because the chooser must outlive launchAsync(). Its patterns are separated
    // by semicolons, and the final false asks for the framework's own dialog instead of a native
    // one.
    framework = std::make_unique<juce::FileChooser> (request.title, folder, request.patterns.joinIntoString (";"), false);
    framework->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                            [done] (const juce::FileChooser& fc) { done (fc.getResult()); });
}

} // namespace ravu::ui
