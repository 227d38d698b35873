// The reading of the left-on-quit record the last run may have left (or a damaged or edited copy
// of it): the input is the file's bytes. Whatever the file holds, it is gone afterwards, and a
// room comes back only from a record of this server dated within the last 40 seconds.
#include "core/app/LeftOnQuitRecord.h"
#include "core/base/Json.h"

#include "support/TempFolder.h"

namespace
{
constexpr int64_t nowMs = 1767225600000;

/** The settings folder of the run, gone with it. */
struct Folder
{
    const juce::File path = ravu::test::uniqueTempFolder ("ravu-left-on-quit");
    ~Folder() { path.deleteRecursively(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const Folder folder;
    static const ravu::core::LeftOnQuitRecord record (folder.path);
    if (! folder.path.createDirectory() || ! record.path().replaceWithData (data, size))
        __builtin_trap();

    const auto room = record.take ("https://api.ravu.invalid/v1", nowMs);
    if (record.path().exists())
        __builtin_trap();
    if (room.isEmpty())
        return 0;

    juce::var value;
    int64_t at = 0;
    if (! ravu::core::parseJson (data, size, value).wasOk() || value["room"].toString() != room
        || value["server"].toString() != "https://api.ravu.invalid/v1" || ! ravu::core::integerValue (value["at"], at)
        || at > nowMs || nowMs - at > (int64_t) ravu::core::LeftOnQuitRecord::freshForMs)
        __builtin_trap();
    return 0;
}
