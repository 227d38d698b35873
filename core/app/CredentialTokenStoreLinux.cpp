// The credential store on Linux: the Secret Service through libsecret, and when no Secret
// Service answers (headless, SSH), one 0600 file per credential in the user folder.

#include "core/app/TokenStore.h"

#include "core/app/PrivateFolder.h"
#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"

#include <libsecret/secret.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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

class CredentialTokenStore : public TokenStore
{
public:
    explicit CredentialTokenStore (const juce::String& name)
        : target ("RAVU/" + name), file (credentialFile (name)) {}

    juce::String load() override
    {
        Error err;
        gchar* secret = secret_password_lookup_sync (ravuSchema(), nullptr, &err.e,
                                                     "target", target.toRawUTF8(), "user", credentialUser, nullptr);
        if (secret != nullptr)
        {
            const auto token = juce::String::fromUTF8 (secret);
            secret_password_free (secret);
            error = {};
            return token;
        }

        if (err.e != nullptr && ! err.unreachable())
        {
            error = readError (err.e->code);
            return {};
        }

        if (err.unreachable())
            logFileStoreOnce();

        // Not in the keyring (or no keyring): a token kept in the file while no Secret Service
        // answered still counts, so a sign-in is not lost when the keyring comes back.
        juce::String token;
        const int code = readFile (file, token);
        error = code == 0 ? juce::String() : readError (code);
        return code == 0 ? token : juce::String();
    }

    bool save (const juce::String& token) override
    {
        Error err;
        const bool stored = secret_password_store_sync (ravuSchema(), SECRET_COLLECTION_DEFAULT, target.toRawUTF8(),
                                                        token.toRawUTF8(), nullptr, &err.e,
                                                        "target", target.toRawUTF8(), "user", credentialUser, nullptr);
        if (stored)
        {
            atomicfile::remove (file); // the keyring holds the newer one now
            error = {};
            return true;
        }

        if (! err.unreachable())
        {
            error = saveError (err.e != nullptr ? err.e->code : 0);
            return false;
        }

        logFileStoreOnce();
        const int code = replaceFile (file, token);
        error = code == 0 ? juce::String() : saveError (code);
        return code == 0;
    }

    void clear() override
    {
        Error err;
        secret_password_clear_sync (ravuSchema(), nullptr, &err.e,
                                    "target", target.toRawUTF8(), "user", credentialUser, nullptr);
        atomicfile::remove (file);
    }

private:
    static juce::String readError (int code) { return juce::String::fromUTF8 ("자격 증명 읽기 오류 ") + juce::String (code); }
    static juce::String saveError (int code) { return juce::String::fromUTF8 ("자격 증명 저장 오류 ") + juce::String (code); }

    const juce::String target;
    const juce::File file;
};

} // namespace

std::unique_ptr<TokenStore> makeCredentialTokenStore (const juce::String& credentialName)
{
    return std::make_unique<CredentialTokenStore> (credentialName);
}

} // namespace ravu::core
