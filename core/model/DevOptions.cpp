/*
 * Turns command-line arguments into the fake service's configuration in two steps. parseDevOptions
 * filters them into a map of names and texts, and applyDevOptions converts the texts and leaves
 * fields without an option untouched.
 */
#include "core/model/DevOptions.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

namespace ravu::core
{

namespace
{
const char* const defaultFakeLogin = "uitest";
} // namespace

DevOptions parseDevOptions (const juce::StringArray& arguments, const juce::StringArray& knownNames)
{
    DevOptions options;
    for (const auto& argument : arguments)
    {
        // "--fake-aoo=host:5000" gives the name "fake-aoo" and the value "host:5000".
        const auto body = argument.fromFirstOccurrenceOf ("--", false, false);
        const auto name = body.upToFirstOccurrenceOf ("=", false, false);
        // The prefix is tested separately because the cut above finds "--" anywhere:
        // "x--fake-reset" would otherwise pass as a known name.
        if (! argument.startsWith ("--") || ! knownNames.contains (name))
        {
            AppLog::write ("dev", text::utf8 ("알 수 없는 개발 옵션 무시: ") + argument);
            continue;
        }

        // A repeated option keeps its last value.
        options[name] = body.fromFirstOccurrenceOf ("=", false, false);
    }
    return options;
}

const juce::StringArray& fakeDevOptionNames()
{
    static const juce::StringArray names { "fake-latency", "fake-speed", "fake-script", "fake-aoo", "fake-reset",
                                           "fake-seed", "fake-login", "showcase" };
    return names;
}

void applyDevOptions (FakeServiceConfig& config, const DevOptions& options)
{
    const auto value = [&] (const char* key) -> const juce::String*
    {
        auto it = options.find (key);
        return it != options.end() ? &it->second : nullptr;
    };

    if (const auto* v = value ("fake-latency"))
        config.fakeLatencyMs = v->getIntValue();
    // Text that is no number reads as 0 and so becomes 0.1, which keeps the speed above zero.
    if (const auto* v = value ("fake-speed"))
        config.fakeSpeed = std::max (0.1, v->getDoubleValue());
    if (const auto* v = value ("fake-script"))
        config.fakeScript = *v != "0";
    if (const auto* v = value ("fake-aoo"))
    {
        config.fakeAooGiven = true;
        config.fakeAooHost = v->upToFirstOccurrenceOf (":", false, false);
        // Without a colon the port keeps its earlier value.
        if (v->containsChar (':'))
            config.fakeAooPort = v->fromFirstOccurrenceOf (":", false, false).getIntValue();
    }
    if (value ("fake-reset") != nullptr)
        config.fakeReset = true;
    // Clamped before the cast so it cannot wrap: -5 becomes 0, which means a clock seed, and
    // 5000000000 becomes 4294967295.
    if (const auto* v = value ("fake-seed"))
        config.fakeSeed = static_cast<uint32_t> (juce::jlimit<juce::int64> (0, 0xffffffff, v->getLargeIntValue()));
    if (const auto* v = value ("fake-login"))
        config.fakeLogin = v->isEmpty() ? juce::String (defaultFakeLogin) : *v;
    // Handled last so its settings win over the options above, while a login name already chosen
    // is kept.
    if (const auto* v = value ("showcase"))
    {
        config.showcase = v->isEmpty() ? juce::String ("jam") : *v;
        config.fakeScript = false;
        config.fakeAutoAccept = false;
        config.fakeReset = true;
        if (config.fakeLogin.isEmpty())
            config.fakeLogin = defaultFakeLogin;
    }
}

} // namespace ravu::core
