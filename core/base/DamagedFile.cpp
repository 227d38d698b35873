/*
 * Preserves unreadable files under dated names, either by moving the original or by copying it,
 * and then prunes the surplus. No index is stored: copyName() writes the time and repeat number
 * into the file name, and orderOf() parses them back for listing and pruning. The two must agree
 * on the format, since a name that does not parse is neither listed nor deleted.
 */
#include "core/base/DamagedFile.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

#include <algorithm>

namespace ravu::core::damagedfile
{

namespace
{
// The whole name: files that differ only in their extension keep copies of their own.
juce::String prefixOf (const juce::File& file)
{
    return file.getFileName() + " ";
}

/** The time and the repeat number of a copy's name, which order the copies; false for a name
    that is no copy of this file. */
bool orderOf (const juce::File& copy, const juce::String& prefix, juce::String& time, int& repeat)
{
    const auto name = copy.getFileName();
    if (! name.startsWith (prefix) || ! name.endsWith (".bad"))
        return false;

    const auto stamp = name.substring (prefix.length(), name.length() - 4);
    time = stamp.substring (0, 15);
    const auto rest = stamp.substring (15);
    // A stamp of "20260301-140509-2" gives the time "20260301-140509" and repeat 2; without a
    // suffix the repeat is 1. Both outputs are set before the checks below, so they mean nothing
    // when the result is false.
    repeat = rest.isEmpty() ? 1 : rest.substring (1).getIntValue();
    return time.length() == 15 && time[8] == '-' && time.removeCharacters ("-").containsOnly ("0123456789")
        && (rest.isEmpty() || (rest[0] == '-' && rest.substring (1).containsOnly ("0123456789") && repeat >= 2));
}

void keepNewest (const juce::File& file)
{
    auto copies = copiesOf (file);
    juce::StringArray removed;
    // The list is oldest first, so the surplus sits at the front: 12 copies delete indexes 0 and
    // 1, and ten or fewer delete none. A copy that cannot be deleted is passed over and not
    // logged.
    for (int i = 0; i < copies.size() - copiesKept; ++i)
        if (copies[i].deleteFile())
            removed.add (copies[i].getFileName());

    if (! removed.isEmpty())
        AppLog::write ("files", text::utf8 ("읽지 못한 파일의 사본이 ") + juce::String (copiesKept)
                                    + text::utf8 ("개를 넘어 오래된 사본을 지움: ") + removed.joinIntoString (", "));
}
} // namespace

juce::File copyName (const juce::File& file, juce::Time now)
{
    const auto stem = prefixOf (file) + now.formatted ("%Y%m%d-%H%M%S");
    auto copy = file.getSiblingFile (stem + ".bad");
    // Counting starts at 2 because the name without a suffix stands for the first copy of that
    // second.
    for (int repeat = 2; copy.exists(); ++repeat)
        copy = file.getSiblingFile (stem + "-" + juce::String (repeat) + ".bad");
    return copy;
}

juce::File setAside (const juce::File& file, juce::Time now)
{
    const auto copy = copyName (file, now);
    if (! file.moveFileTo (copy))
        return {};
    // Pruning follows a successful move, so the new copy counts towards the limit and a failed
    // move costs no older copy.
    keepNewest (file);
    return copy;
}

juce::File keepCopy (const juce::File& file, juce::Time now)
{
    const auto copy = copyName (file, now);
    if (! file.existsAsFile() || ! file.copyFileTo (copy))
        return {};
    keepNewest (file);
    return copy;
}

juce::Array<juce::File> copiesOf (const juce::File& file)
{
    struct Entry
    {
        juce::File copy;
        juce::String time;
        int repeat;
    };
    const auto prefix = prefixOf (file);
    std::vector<Entry> entries;
    for (const auto& candidate : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.bad"))
    {
        Entry e { candidate, {}, 0 };
        if (orderOf (candidate, prefix, e.time, e.repeat))
            entries.push_back (e);
    }
    // The zero-padded time sorts correctly as text, but the repeat needs a numeric comparison: as
    // text, "10" would come before "2".
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
               { return a.time != b.time ? a.time < b.time : a.repeat < b.repeat; });

    juce::Array<juce::File> copies;
    for (const auto& e : entries)
        copies.add (e.copy);
    return copies;
}

} // namespace ravu::core::damagedfile
