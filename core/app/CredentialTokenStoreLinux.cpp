// The credential store on Linux: the Secret Service through libsecret, and when no session bus
// is there or no Secret Service answers (headless, SSH, a keyring that never replies), one 0600
// file per credential in the user folder. Every keyring and file call runs on the store's own
// thread: a keyring that waits for a prompt or never replies cannot hold the message thread.

#include "core/app/TokenStore.h"

#include "core/app/MessageThreadPost.h"
#include "core/base/PrivateFolder.h"
#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/Liveness.h"
#include "core/base/SessionBus.h"

// For the search by object paths, which makes no item objects (the paths interface is marked
// unstable, and has stayed the same since 0.18).
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace ravu::core
{

namespace
{

const SecretSchema* ravuSchema()
{
    static const SecretSchema schema = {
        "RAVU", SECRET_SCHEMA_NONE,
        { { "target", SECRET_SCHEMA_ATTRIBUTE_STRING }, { "user", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SecretSchemaAttributeType (0) } },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
    };
    return &schema;
}

const char* const credentialUser = "RAVU";

/** What the file holds after a sign-out until the keyring's copy is deleted: it wins over a
    login the keyring may still hold from a run in which the keyring did not answer. */
const char* const signedOutMark = "signed-out";

/** A GError that owns itself. */
struct Error
{
    GError* e = nullptr;
    ~Error() { if (e != nullptr) g_error_free (e); }
    /** No Secret Service answered (no bus, no service on it): anything but the service's own errors. */
    bool unreachable() const { return e != nullptr && e->domain != SECRET_ERROR; }
};

void logFileStoreOnce()
{
    static std::atomic<bool> logged { false };
    if (! logged.exchange (true))
        AppLog::write ("auth", juce::String::fromUTF8 ("비밀 저장소(Secret Service)에 닿지 않아 로그인 토큰을 파일에 둡니다 (~/.config/RAVU/credentials)"));
}

juce::File credentialFile (const juce::String& name)
{
    return userFolder().getChildFile ("credentials").getChildFile (safeFileName (name));
}

/** The whole file as UTF-8 text; 0 with empty text when it does not exist, else errno. */
int readFile (const juce::File& file, juce::String& out)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;

    juce::MemoryBlock bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read (fd, buffer, sizeof (buffer))) > 0)
        bytes.append (buffer, static_cast<size_t> (n));
    const int err = n < 0 ? errno : 0;
    ::close (fd);

    if (err == 0)
        out = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    return err;
}

/** Replaces the file in its private folder; 0 or errno. */
int replaceFile (const juce::File& file, const juce::String& text)
{
    if (const int err = makePrivateFolder (file.getParentDirectory()); err != 0)
        return err;
    return atomicfile::replace (file, text, 0600);
}

/** A store call's outcome, carried from the worker to the message thread. */
struct Answer
{
    bool ok = false;
    juce::String token, error;
};

class CredentialTokenStore : public TokenStore
{
public:
    CredentialTokenStore (const juce::String& name, PostFunction postFunction, int answerMs)
        : target ("RAVU/" + name), file (credentialFile (name)),
          post (postFunction ? std::move (postFunction) : messageThreadPost()),
          answerMicros (static_cast<gint64> (answerMs) * 1000), context (g_main_context_new()),
          thread ([this] { juce::Thread::setCurrentThreadName ("RAVU keyring"); run(); })
    {
    }

    ~CredentialTokenStore() override
    {
        alive.end();
        {
            const std::lock_guard lock (mutex);
            stopping = true;
        }
        // What is queued is still written; a keyring call that takes longer is cancelled and its
        // token goes to the file.
        stopBy = g_get_monotonic_time() + stopGraceMicros;
        wake.notify_all();
        g_main_context_wakeup (context);
        thread.join();
        g_main_context_unref (context);
    }

    void load (Loaded done) override
    {
        add ([this, done = std::move (done)]
        {
            answer ([done, a = loadNow()] { done (a.token, a.error); });
        });
    }

    void save (const juce::String& token, Saved done) override
    {
        add ([this, token, done = std::move (done)]
        {
            const auto a = saveNow (token);
            if (done)
                answer ([done, a] { done (a.ok, a.error); });
        });
    }

    void clear() override { add ([this] { clearNow(); }); }

    void afterWrites (std::function<void()> fn) override
    {
        add ([this, fn = std::move (fn)] { answer (fn); });
    }

private:
    //==============================================================================
    // The worker's side.

    void run()
    {
        g_main_context_push_thread_default (context);
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock lock (mutex);
                wake.wait (lock, [this] { return stopping || ! jobs.empty(); });
                if (jobs.empty())
                    break;
                job = std::move (jobs.front());
                jobs.pop_front();
            }
            job();
        }
        g_main_context_pop_thread_default (context);
    }

    void answer (std::function<void()> fn)
    {
        post ([token = alive.token(), fn = std::move (fn)]
        {
            if (token.alive())
                fn();
        });
    }

    bool useKeyring() const { return ! keyringSilent && sessionBusNamed(); }

    Answer loadNow()
    {
        // A file is written only while the keyring does not take the tokens, so a token found
        // there is newer than the keyring's.
        juce::String fromFile;
        const int fileCode = readFile (file, fromFile);
        if (fileCode == 0 && fromFile == signedOutMark)
        {
            forgetKeyringLogin();
            return { true, {}, {} };
        }
        if (fileCode == 0 && fromFile.isNotEmpty())
            return { true, fromFile, {} };

        if (useKeyring())
        {
            Error err;
            auto* result = await ([this] (GCancellable* c, GAsyncReadyCallback cb, gpointer data)
                                  {
                                      secret_password_lookup (ravuSchema(), c, cb, data,
                                                              "target", target.toRawUTF8(), "user", credentialUser, nullptr);
                                  });
            gchar* secret = secret_password_lookup_finish (result, &err.e);
            g_object_unref (result);
            if (secret != nullptr)
            {
                const auto token = juce::String::fromUTF8 (secret);
                secret_password_free (secret);
                return { true, token, {} };
            }
            if (err.e != nullptr && ! err.unreachable())
                return { false, {}, readError (err.e->code) };
            if (err.e == nullptr)
                return { true, {}, fileCode == 0 ? juce::String() : readError (fileCode) };
        }

        logFileStoreOnce();
        return { fileCode == 0, {}, fileCode == 0 ? juce::String() : readError (fileCode) };
    }

    Answer saveNow (const juce::String& token)
    {
        if (useKeyring())
        {
            Error err;
            auto* result = await ([this, &token] (GCancellable* c, GAsyncReadyCallback cb, gpointer data)
                                  {
                                      secret_password_store (ravuSchema(), SECRET_COLLECTION_DEFAULT, target.toRawUTF8(),
                                                             token.toRawUTF8(), c, cb, data,
                                                             "target", target.toRawUTF8(), "user", credentialUser, nullptr);
                                  });
            const bool stored = secret_password_store_finish (result, &err.e);
            g_object_unref (result);
            if (stored)
            {
                // The keyring holds the newer one now; a file that stays wins at the next load,
                // so it must then hold the newer one too.
                if (atomicfile::remove (file) != 0)
                    if (const int code = replaceFile (file, token); code != 0)
                        return { false, {}, saveError (code) };
                return { true, {}, {} };
            }
            if (! err.unreachable())
                return { false, {}, saveError (err.e != nullptr ? err.e->code : 0) };
        }

        logFileStoreOnce();
        const int code = replaceFile (file, token);
        return { code == 0, {}, code == 0 ? juce::String() : saveError (code) };
    }

    /** The sign-out: the keyring may hold an older login even while the file holds the newer
        one, so the mark stands in the file until the keyring's copy is gone. */
    void clearNow()
    {
        const bool marked = replaceFile (file, signedOutMark) == 0;
        if (! marked)
            if (const int err = atomicfile::remove (file); err != 0)
                AppLog::write ("auth", juce::String::fromUTF8 ("로그아웃을 토큰 파일에 남기지 못함 (") + atomicfile::errorText (err)
                                           + juce::String::fromUTF8 ("): 다음 실행 때 다시 로그인될 수 있습니다"));
        forgetKeyringLogin();
    }

    /** Deletes the keyring's copy and then the mark; the mark stays while the keyring does not
        answer. */
    void forgetKeyringLogin()
    {
        if (! useKeyring())
            return;

        auto* result = await ([this] (GCancellable* c, GAsyncReadyCallback cb, gpointer data)
                              {
                                  secret_password_clear (ravuSchema(), c, cb, data,
                                                         "target", target.toRawUTF8(), "user", credentialUser, nullptr);
                              });
        Error err;
        const bool deleted = secret_password_clear_finish (result, &err.e);
        g_object_unref (result);
        // A mark that cannot go only makes the next load clear the keyring's copy once more. A
        // locked keyring deletes nothing and says no error: its copy is still there.
        if (err.e == nullptr && (deleted || ! keyringHoldsLogin()))
            (void) atomicfile::remove (file);
    }

    /** Whether the keyring holds a login, locked or not; true when it cannot tell. It asks for
        the items' paths only: making item objects of a locked keyring leaks inside libsecret. */
    bool keyringHoldsLogin()
    {
        auto* got = await ([] (GCancellable* c, GAsyncReadyCallback cb, gpointer data) { secret_service_get (SECRET_SERVICE_NONE, c, cb, data); });
        Error serviceError;
        SecretService* service = secret_service_get_finish (got, &serviceError.e);
        g_object_unref (got);
        if (service == nullptr)
            return true;

        GHashTable* attributes = secret_attributes_build (ravuSchema(), "target", target.toRawUTF8(), "user", credentialUser, nullptr);
        auto* result = await ([service, attributes] (GCancellable* c, GAsyncReadyCallback cb, gpointer data)
                              {
                                  secret_service_search_for_dbus_paths (service, ravuSchema(), attributes, c, cb, data);
                              });
        Error err;
        gchar** unlocked = nullptr;
        gchar** locked = nullptr;
        const bool answered = secret_service_search_for_dbus_paths_finish (service, result, &unlocked, &locked, &err.e);
        g_object_unref (result);
        const bool holds = ! answered || (unlocked != nullptr && unlocked[0] != nullptr) || (locked != nullptr && locked[0] != nullptr);
        g_strfreev (unlocked);
        g_strfreev (locked);
        g_hash_table_unref (attributes);
        g_object_unref (service);
        return holds;
    }

    /** Runs one asynchronous libsecret call on the worker's main context until it answers. One
        that has not answered within answerMicros, or by the time the store stops, is cancelled,
        and from then on the keyring is left alone. The answer is owned by the caller. */
    template <typename Start>
    GAsyncResult* await (Start start)
    {
        GAsyncResult* result = nullptr;
        GCancellable* cancellable = g_cancellable_new();
        start (cancellable, [] (GObject*, GAsyncResult* r, gpointer out) { *static_cast<GAsyncResult**> (out) = G_ASYNC_RESULT (g_object_ref (r)); },
               &result);

        const gint64 end = g_get_monotonic_time() + answerMicros;
        while (result == nullptr)
        {
            const gint64 due = std::min (end, stopBy.load());
            const gint64 now = g_get_monotonic_time();
            if (now >= due && ! g_cancellable_is_cancelled (cancellable))
            {
                giveUpKeyring (now >= end);
                g_cancellable_cancel (cancellable);
            }

            GSource* timer = nullptr;
            if (! g_cancellable_is_cancelled (cancellable))
            {
                timer = g_timeout_source_new (static_cast<guint> ((due - now + 999) / 1000));
                g_source_set_callback (timer, [] (gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
                g_source_attach (timer, context);
            }
            g_main_context_iteration (context, TRUE);
            if (timer != nullptr)
            {
                g_source_destroy (timer);
                g_source_unref (timer);
            }
        }
        g_object_unref (cancellable);
        return result;
    }

    void giveUpKeyring (bool timedOut)
    {
        keyringSilent = true;
        if (timedOut)
            AppLog::write ("auth", juce::String::fromUTF8 ("비밀 저장소(Secret Service)가 ") + juce::String (answerMicros / 1'000'000)
                                       + juce::String::fromUTF8 ("초 안에 답하지 않아 이번 실행은 로그인 토큰을 파일에 둡니다"));
    }

    static juce::String readError (int code) { return juce::String::fromUTF8 ("자격 증명 읽기 오류 ") + juce::String (code); }
    static juce::String saveError (int code) { return juce::String::fromUTF8 ("자격 증명 저장 오류 ") + juce::String (code); }

    //==============================================================================
    void add (std::function<void()> job)
    {
        {
            const std::lock_guard lock (mutex);
            jobs.push_back (std::move (job));
        }
        wake.notify_one();
    }

    static constexpr gint64 stopGraceMicros = 1'000'000;

    const juce::String target;
    const juce::File file;
    const PostFunction post;
    const gint64 answerMicros;
    GMainContext* const context;
    Liveness alive;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::atomic<gint64> stopBy { G_MAXINT64 };
    bool keyringSilent = false; // the worker's own
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (CredentialTokenStore)
};

} // namespace

std::unique_ptr<TokenStore> makeCredentialTokenStore (const juce::String& credentialName, PostFunction post, int answerMs)
{
    return std::make_unique<CredentialTokenStore> (credentialName, std::move (post), answerMs);
}

} // namespace ravu::core
