/*
 * Checks how ChatMessage is read from and written to JSON, above all its client_id: a missing key
 * passes as empty text, while null or a number fails the read.
 */
#include "core/model/ChatMessage.h"
#include "core/base/Text.h"

#include <gtest/gtest.h>

namespace
{

using ravu::core::text::utf8;
using ravu::core::ChatMessage;

// Holds the members without the outer braces, so each case can append its tail and close the
// object.
constexpr const char* base = R"("id": "m1", "room_id": "r1", "sender": {"id": "u1", "username": "mina"}, "text": "hi", "sent_at": "2024-01-01T00:00:00Z")";

TEST (ChatMessageRecord, ClientIdIsOptionalButTyped)
{
    const struct
    {
        const char* tail;
        bool ok;
        const char* clientId;
    } cases[] = {
        { "", true, "" },
        { R"(, "client_id": "c-7")", true, "c-7" },
        { R"(, "client_id": null)", false, "" },
        { R"(, "client_id": 7)", false, "" },
    };
    for (const auto& c : cases)
    {
        ChatMessage message;
        // The old value must go in each case, even when the key is missing. The fields checked
        // below are filled even where client_id makes the read fail.
        message.clientId = "stale";
        EXPECT_EQ (fromJson (juce::JSON::parse (juce::String ("{") + base + c.tail + "}"), message), c.ok) << c.tail;
        EXPECT_EQ (message.clientId, c.clientId) << c.tail;
        EXPECT_EQ (message.sender.username, "mina");
        EXPECT_EQ (message.text, "hi");
    }
}

TEST (ChatMessageRecord, WritesEmptyClientIdAndReadsBack)
{
    ChatMessage message { "m1", "r1", { "u1", "mina", utf8 ("미나"), {}, {} }, utf8 ("안녕 👋"), "2024-01-01T00:00:00Z", {} };
    const auto written = toJson (message);
    EXPECT_TRUE (written.getDynamicObject()->hasProperty ("client_id"));
    EXPECT_EQ (written["client_id"].toString(), "");

    ChatMessage back;
    EXPECT_TRUE (fromJson (written, back));
    EXPECT_EQ (back, message);
}

} // namespace
