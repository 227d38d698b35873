#pragma once

#include "update/Crypto.h"
#include "update/Manifest.h"

#include <sodium.h>

#include <string>

namespace ravu::test
{

/** Ed25519 key pairs made for one test run; nothing of them is ever stored. */
struct SigningKey
{
    juce::String id;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES] {};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES] {};

    explicit SigningKey (const char* keyId) : id (keyId)
    {
        if (sodium_init() < 0 || crypto_sign_keypair (publicKey, secretKey) != 0)
            id = {};
    }

    ~SigningKey() { sodium_memzero (secretKey, sizeof (secretKey)); }

    update::TrustedKey trusted() const { return { id, juce::MemoryBlock (publicKey, sizeof (publicKey)) }; }

    juce::MemoryBlock sign (const std::string& message) const
    {
        juce::MemoryBlock signature (crypto_sign_BYTES);
        crypto_sign_detached (static_cast<unsigned char*> (signature.getData()), nullptr,
                              reinterpret_cast<const unsigned char*> (message.data()), message.size(), secretKey);
        return signature;
    }

    /** The envelope of the payload signed with this key. */
    std::string envelope (const std::string& payload) const
    {
        const auto signature = sign (payload);
        return update::makeEnvelope (payload.data(), payload.size(), id, signature.getData(), signature.getSize()).toStdString();
    }
};

/** A payload of the platform "linux" for the channel, with one AppImage package under base. */
inline std::string payloadText (const juce::String& base, int build, const char* channel = "stable", const char* extra = "",
                                const juce::String& sha256 = juce::String::repeatedString ("ab", 32), juce::int64 size = 1048576,
                                const char* file = "pkg/ravu.AppImage")
{
    return (juce::String ("{\"schema\":1,\"product\":\"ravu\",\"channel\":\"") + channel + "\",\"platform\":\"linux\",\"build\":"
            + juce::String (build) + ",\"packages\":[{\"kind\":\"appimage\",\"url\":\"" + base + file + "\",\"sha256\":\""
            + sha256 + "\",\"size\":" + juce::String (size) + "}]" + extra + "}")
        .toStdString();
}

} // namespace ravu::test
