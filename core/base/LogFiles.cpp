/*
 * Names log files and appends text to them. The name search creates nothing: a name is taken only
 * once a file exists under it, for instance after appendUtf8() first opens it.
 */
#include "core/base/LogFiles.h"

#include "core/base/Text.h"

namespace ravu::core::logfiles
{

juce::String sessionBaseName (juce::Time start)
{
    return "ravu-session-" + start.formatted ("%Y%m%d-%H%M%S");
}

juce::File firstFreeFile (const juce::File& folder, const juce::String& baseName, const juce::String& extension)
{
    auto candidate = folder.getChildFile (baseName + extension);

    for (int n = 2; candidate.exists(); ++n)
        candidate = folder.getChildFile (baseName + "-" + juce::String (n) + extension);

    return candidate;
}

juce::Result appendUtf8 (const juce::File& file, const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    juce::int64 expectedSize = 0;

    {
        juce::FileOutputStream out (file, 16384);

        if (! out.openedOk())
            return out.getStatus();

        // The stream opens at the file's end, so 100 bytes already there and 20 to write must make
        // 120.
        expectedSize = out.getPosition() + (juce::int64) bytes;
        out.write (text.toRawUTF8(), bytes);
        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    // The block above has closed the stream by now.
    if (file.getSize() != expectedSize)
        return juce::Result::fail (text::utf8 ("일부만 쓰였습니다"));

    return juce::Result::ok();
}

} // namespace ravu::core::logfiles
