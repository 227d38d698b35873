// The chat channel's reading of messages: a channel opened on a room, driven by one step per input
// line of UTF-8 text (the transports and the text fields give nothing else). "m<json>" a realtime chat message (read as the realtime channel reads one), "h<json>" the
// answer to the oldest waiting list request (read as the REST client reads it: the "messages"
// array, else the error), "p<json>" the same for the oldest waiting post (the echoed message),
// "s<text>" the user sends, "R" retries the latest entry, "r" refresh, "f" and "F" older and full
// history, "n<text>" a notice.
#include "core/base/Json.h"
#include "core/service/ApiAnswers.h"
#include "core/service/ChatChannel.h"

#include "fuzz/FuzzInput.h"
#include "support/ManualScheduler.h"

#include <deque>

namespace
{
using namespace ravu::core;

juce::String asText (std::string_view line)
{
    return ravu::fuzz::utf8Text (line).value_or (juce::String());
}

HttpResponse answer (std::string_view line)
{
    HttpResponse response { 200, {} };
    if (! parseJson (asText (line), response.body).wasOk())
        response.status = 500;
    return response;
}

struct Service
{
    std::deque<std::function<void (Result<std::vector<ChatMessage>>)>> lists;
    std::deque<std::function<void (Result<ChatMessage>)>> posts;

    template <typename Value>
    static void answerOldest (std::deque<std::function<void (Result<Value>)>>& queue, Result<Value> result)
    {
        if (queue.empty())
            return;
        auto callback = std::move (queue.front());
        queue.pop_front();
        callback (std::move (result));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ravu::test::ManualScheduler scheduler;
    Service service;
    ChatChannel chat (
        scheduler,
        [&] (const juce::String&, const juce::String&, const juce::String&, std::function<void (Result<ChatMessage>)> done) {
            service.posts.push_back (std::move (done));
        },
        [&] (const juce::String&, const juce::String&, std::function<void (Result<std::vector<ChatMessage>>)> done) {
            service.lists.push_back (std::move (done));
        });
    chat.open ("room1", "me");

    for (const auto line : ravu::fuzz::lines (data, size))
    {
        const auto lineText = ravu::fuzz::utf8Text (line);
        if (! lineText || lineText->isEmpty())
            continue;

        const auto rest = line.substr (1);
        switch (line[0])
        {
            case 'm':
            {
                ChatMessage message;
                juce::var value;
                if (parseJson (asText (rest), value).wasOk() && fromJson (value, message))
                    chat.messageReceived (message);
                break;
            }
            case 'h':
            {
                const auto response = answer (rest);
                Service::answerOldest (service.lists, isSuccess (response) ? readStrictList<ChatMessage> (response, "messages")
                                                                           : Result<std::vector<ChatMessage>> (errorOfAnswer (response)));
                break;
            }
            case 'p':
            {
                const auto response = answer (rest);
                Service::answerOldest (service.posts, isSuccess (response) ? readWholeBody<ChatMessage> (response)
                                                                           : Result<ChatMessage> (errorOfAnswer (response)));
                break;
            }
            case 's': chat.send (asText (rest)); break;
            case 'R':
                if (! chat.entries.empty())
                    chat.retry (chat.entries.back().clientId);
                break;
            case 'r': chat.refresh(); break;
            case 'f': chat.fetchHistory (false); break;
            case 'F': chat.fetchHistory (true); break;
            case 'n': chat.addNotice (asText (rest), "someone"); break;
            default: break;
        }
        scheduler.runDue();
    }
    return 0;
}
