/*
 * Checks a file that holds a single record of server, room and time. Calling write creates it, and
 * take gives the room back only for the same server and a short age, deleting the file whatever it
 * returns. Each test works in a folder of its own and removes it at the end.
 */
#include "core/app/LeftOnQuitRecord.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using ravu::core::LeftOnQuitRecord;

TEST (LeftOnQuitRecord, FreshRecordForTheSameServerMarksTheRoomAndIsAlwaysDeleted)
{
    const auto folder = ravu::test::uniqueTempFolder ("ravu-leftonquit");
    const LeftOnQuitRecord record (folder);
    const int64_t at = 1'700'000'000'000;
    // The age is added to the time of writing. At 40000 ms the room is still given and at 41000 ms
    // no longer, and a record from the future, with an age of -1000, is refused too.
    const struct { const char* what; const char* server; int64_t ageMs; const char* room; } cases[] = {
        { "39 s old", "prod", 39000, "r1" },
        { "40 s old", "prod", 40000, "r1" },
        { "41 s old", "prod", 41000, "" },
        { "another server", "local", 1000, "" },
        { "dated in the future", "prod", -1000, "" },
    };
    for (const auto& c : cases)
    {
        // Written again for each row, because the take of the row before has deleted the file.
        ASSERT_TRUE (record.write ("prod", "r1", at));
        EXPECT_EQ (juce::String (c.room), record.take (c.server, at + c.ageMs)) << c.what;
        EXPECT_FALSE (record.path().exists()) << c.what;
    }

    // The last one a damaged copy: a room text with bytes that are no UTF-8.
    for (const char* content : { "not json", "{\"server\": \"prod\", \"room\": \"\", \"at\": 1}",
                                 "{\"server\": \"prod\", \"room\": \"r\xb3\xb3" "1\", \"at\": 1}" })
    {
        record.path().replaceWithData (content, std::strlen (content));
        // The time passed equals the "at" of the records, so their age is 0 and the refusal comes
        // from the content alone.
        EXPECT_TRUE (record.take ("prod", 1).isEmpty());
        EXPECT_FALSE (record.path().exists());
    }
    folder.deleteRecursively();
}

TEST (LeftOnQuitRecord, WrittenAsOneKeyPerLineInOrder)
{
    const auto folder = ravu::test::uniqueTempFolder ("ravu-leftonquit");
    const LeftOnQuitRecord record (folder);
    ASSERT_TRUE (record.write ("prod", "r1", 42));
    const auto lines = juce::StringArray::fromLines (record.path().loadFileAsString().trim());
    ASSERT_EQ (5, lines.size());
    EXPECT_EQ ("\"server\": \"prod\",", lines[1].trim());
    EXPECT_EQ ("\"room\": \"r1\",", lines[2].trim());
    EXPECT_EQ ("\"at\": 42", lines[3].trim());

    // A record without a folder is switched off, and write then reports false.
    EXPECT_FALSE (LeftOnQuitRecord (juce::File()).isEnabled());
    EXPECT_FALSE (LeftOnQuitRecord (juce::File()).write ("prod", "r1", 42));
    folder.deleteRecursively();
}
