// The realtime channel's reading of the service's messages: a channel over a fake transport and a
// manual clock is connected, then each input line is one step: a text message as the WebSocket
// transport hands it on (UTF-8 only, parsed with parseJson), or, after '!', "o" (opened),
// "c<code>" (closed with that code) or "t<ms>" (the clock moves on, running due timers).
#include "core/base/Json.h"
#include "core/service/Realtime.h"

#include "fuzz/FuzzInput.h"
#include "support/ManualScheduler.h"

#include <algorithm>
#include <charconv>

namespace
{
using namespace ravu::core;

struct FakeTransport : RealtimeTransport
{
    void connect (Sink* s) override { sink = s; }
    void sendMessage (const juce::var&) override {}
    void disconnect() override { sink = nullptr; }

    Sink* sink = nullptr;
};

/** Reads what a listener is handed, so that every parsed member is touched. */
struct Reader : Realtime::Listener
{
    void helloReceived (const HomeSnapshot& snapshot) override { touched += (int) toJson (snapshot).isObject(); }
    void eventReceived (const Realtime::Event& event) override { touched += event.typeName.length() + event.seq; }
    int touched = 0;
};

int number (std::string_view text)
{
    int value = 0;
    std::from_chars (text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ravu::test::ManualScheduler scheduler;
    FakeTransport transport;
    Realtime channel (transport, scheduler, 0);
    Reader reader;
    channel.addListener (&reader);
    channel.connect ([] { return juce::String ("token"); });

    for (const auto line : ravu::fuzz::lines (data, size))
    {
        if (transport.sink == nullptr)
            break;

        if (line.starts_with ('!') && line.size() >= 2)
        {
            const auto argument = line.substr (2);
            if (line[1] == 'o')
                transport.sink->opened();
            else if (line[1] == 'c')
                transport.sink->closed (number (argument));
            else if (line[1] == 't')
                scheduler.advance (std::clamp (number (argument), 0, 600'000));
            continue;
        }

        const auto text = ravu::fuzz::utf8Text (line);
        juce::var message;
        if (text && parseJson (*text, message).wasOk())
            transport.sink->messageReceived (message);
    }
    channel.removeListener (&reader);
    return 0;
}
