/*
 * Supplies the built-in keys and the download address, and decides which key revocations take
 * effect. Apart from the spare key, which is filtered out first, a round of revocations is taken
 * whole or dropped whole.
 */
#include "update/TrustedKeys.h"
#include "core/base/Text.h"

#include "update/Crypto.h"

namespace ravu::update
{

using core::text::utf8;

std::vector<TrustedKey> trustedKeys()
{
    static const std::pair<const char*, const char*> builtIn[] {
        { "app-3", RAVU_UPDATE_KEY_APP3 },
        { "app-4", RAVU_UPDATE_KEY_APP4 },
    };

    std::vector<TrustedKey> keys;
    for (const auto& [id, hex] : builtIn)
    {
        TrustedKey key { id, {} };
        if (hexToBytes (hex, publicKeyBytes, key.publicKey))
            keys.push_back (std::move (key));
    }
    return keys;
}

juce::String downloadBase()
{
    return RAVU_UPDATE_BASE;
}

juce::StringArray applyRevocations (const juce::StringArray& alreadyRevoked, const juce::StringArray& incoming,
                                    const std::vector<TrustedKey>& keys, juce::String& message)
{
    message = {};
    juce::StringArray collected;
    bool spareAsked = false;
    for (const auto& id : incoming)
    {
        if (id == spareKeyId)
            spareAsked = true;
        else
            collected.addIfNotAlreadyThere (id);
    }

    if (spareAsked)
        message = utf8 ("예비 키 ") + spareKeyId
                + utf8 (" 의 폐기는 버림 (RavuUpdateKeys 에서 뺀 앱 빌드로만)");

    // One key in neither list is enough to accept the round: with app-3 and app-4 trusted and
    // app-3 incoming, app-4 still stands and app-3 is returned. If app-4 were already revoked, the
    // same round would be dropped.
    for (const auto& key : keys)
        if (! alreadyRevoked.contains (key.keyId) && ! collected.contains (key.keyId))
            return collected;

    if (! collected.isEmpty())
    {
        if (message.isNotEmpty())
            message << "; ";
        message << utf8 ("믿는 키가 하나도 남지 않게 되어 폐기를 통째로 버림 (")
                << collected.joinIntoString (", ") << ")";
    }
    return {};
}

} // namespace ravu::update
