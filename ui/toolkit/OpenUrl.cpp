/*
 * Checks an address against a short list of accepted forms, then passes it to the hook or to
 * xdg-open. The check comes first in openUrl, so a hook sees only addresses that would really have
 * been opened. The helpers in the unnamed namespace judge the text itself and touch no network.
 */
#include "ui/toolkit/OpenUrl.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/toolkit/ProcessStart.h"

#include <arpa/inet.h>

namespace ravu::ui
{

std::function<void (const juce::URL&)>& urlOpenHook()
{
    static std::function<void (const juce::URL&)> hook;
    return hook;
}

namespace
{
// Accepts no port at all, or a colon with one to five digits: ":8080" passes, ":" alone does not.
bool isPort (const juce::String& text)
{
    return text.isEmpty() || (text[0] == ':' && text.length() > 1 && text.length() <= 6 && text.substring (1).containsOnly ("0123456789"));
}

/** A host name (labels of letters, digits and "-", none at a label's ends, joined by dots; an
    IPv4 address is one), or an IPv6 address in brackets, with an optional port. */
bool isRealHost (const juce::String& hostAndPort)
{
    if (hostAndPort.startsWithChar ('['))
    {
        // For "[::1]:443" close is 4, so inet_pton parses "::1" and isPort gets ":443".
        const int close = hostAndPort.indexOfChar (']');
        in6_addr address {};
        return close > 0 && ::inet_pton (AF_INET6, hostAndPort.substring (1, close).toRawUTF8(), &address) == 1
            && isPort (hostAndPort.substring (close + 1));
    }

    // The name ends at the first colon, so "user:pw@host" fails in isPort, and "user@host" fails
    // below because "@" is not allowed in a label.
    const int colon = hostAndPort.indexOfChar (':');
    const auto name = colon < 0 ? hostAndPort : hostAndPort.substring (0, colon);
    if (name.isEmpty() || name.length() > 253 || ! isPort (colon < 0 ? juce::String() : hostAndPort.substring (colon)))
        return false;

    juce::StringArray labels;
    labels.addTokens (name, ".", {});
    for (const auto& label : labels)
    {
        if (label.isEmpty() || label.length() > 63 || label.startsWithChar ('-') || label.endsWithChar ('-'))
            return false;
        for (auto p = label.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p != '-' && ! core::text::isLetterOrDigit (*p))
                return false;
    }
    return true;
}

bool hasControlCharacters (const juce::String& text)
{
    // Covers 0x00 to 0x1f, delete, and 0x80 to 0x9f; 0xa0 and above pass.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || (*p >= 0x7f && *p < 0xa0))
            return true;
    return false;
}
} // namespace

bool isOpenableUrl (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    if (! address.containsChar (':') || hasControlCharacters (address))
        return false;
    if (scheme == "https" || scheme == "http")
    {
        // The host ends at the first "/", "?" or "#": "//host:8443/a?b" leaves "host:8443".
        const auto rest = address.fromFirstOccurrenceOf (":", false, false);
        const auto host = rest.substring (2).upToFirstOccurrenceOf ("/", false, false)
                              .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
        return rest.startsWith ("//") && isRealHost (host);
    }
    const juce::String ownMail = juce::String ("mailto:") + RAVU_APPEAL_ADDRESS;
    // The "?" lets a subject or body follow while refusing a longer address that merely begins
    // with ours. This comparison is case-sensitive, unlike the scheme test.
    return scheme == "mailto" && (address == ownMail || address.startsWith (ownMail + "?"));
}

void openUrl (const juce::URL& url)
{
    const auto address = url.toString (true);
    if (! isOpenableUrl (address))
    {
        core::AppLog::write ("app", core::text::utf8 ("열지 않는 링크: ") + address.substring (0, 200));
        return;
    }
    if (const auto& hook = urlOpenHook())
    {
        hook (url);
        return;
    }
    // An accepted address begins with its scheme, so xdg-open cannot take it for an option.
    if (! startDetached ({ "xdg-open", address }))
        core::AppLog::write ("app", core::text::utf8 ("링크를 열지 못함: xdg-open을 시작하지 못함"));
}

} // namespace ravu::ui
