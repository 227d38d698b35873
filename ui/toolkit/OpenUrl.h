#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ravu::ui
{

/** The process-wide hook that openUrl calls instead of the system's opener while it is set; the
    UI self-test and the tests record opened addresses through it. Created empty on first use.
    Message thread only. */
std::function<void (const juce::URL&)>& urlOpenHook();

/** Opens the address: the hook when it is set, else "xdg-open" started without a shell with the
    address (url.toString (true)) as its one argument. Make the URL with
    juce::URL::createWithoutParsing so the address reaches the opener exactly as written.
    A start that fails is logged under "app". Message thread only. */
void openUrl (const juce::URL& url);

} // namespace ravu::ui
