#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ravu::ui
{

/** The process-wide hook that openUrl calls instead of the system's opener while it is set; the
    UI self-test and the tests record opened addresses through it. Created empty on first use.
    Message thread only. */
std::function<void (const juce::URL&)>& urlOpenHook();

/** Whether openUrl hands the address on: "https:" and "http:" addresses with a host, and the
    program's own "mailto:" appeal address. Anything else (a file, another scheme, a bare path)
    could start a local program through the opener. Pure; any thread. */
bool isOpenableUrl (const juce::String& address);

/** Opens the address: the hook when it is set, else "xdg-open" started without a shell with the
    address (url.toString (true)) as its one argument. Make the URL with
    juce::URL::createWithoutParsing so the address reaches the opener exactly as written.
    An address isOpenableUrl refuses is logged under "app" and dropped, as is a start that
    fails. Message thread only. */
void openUrl (const juce::URL& url);

} // namespace ravu::ui
