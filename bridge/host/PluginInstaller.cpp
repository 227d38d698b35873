/*
 * Brings the user's plug-in bundles up to the shipped build on a worker thread and hands the
 * counts to the message thread. For a bundle that needs it, the worker copies the shipped one into
 * a staging folder, moves the old one out of the plug-in folder and moves the new one in. The
 * counts live in one member that the worker fills and the message thread reads after the
 * asynchronous update, so start must not be called again before onDone has run.
 */
#include "bridge/host/PluginInstaller.h"

#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/Text.h"

namespace ravu::bridge
{
using core::text::utf8;

namespace
{
    /** The bundles handled, in this order. */
    constexpr struct { const char* kind; const char* bundle; } bundles[] = {
        { "Components", "Ravu.component" },
        { "VST3", "Ravu.vst3" },
    };

    void log (const juce::String& text)
    {
        core::AppLog::write ("plugin", text);
    }

    juce::String buildIdSuffix (int id)
    {
        return " (RavuBuildID " + juce::String (id) + ")";
    }

    /** The framework's file copy counts what it read, not what reached the disk, so on a full
        disk a cut-off library would pass for a copy. */
    bool copyFileChecked (const juce::File& from, const juce::File& to)
    {
        juce::MemoryBlock bytes;
        return from.loadFileAsData (bytes) && core::atomicfile::replace (to, bytes, 0644) == 0;
    }

    bool copyFolderChecked (const juce::File& from, const juce::File& to)
    {
        // An existing folder counts as created. The iterator lists one level and the recursion
        // takes the levels below, so the first failure at any depth ends the whole copy.
        if (! to.createDirectory())
            return false;

        for (const auto& entry : juce::RangedDirectoryIterator (from, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto target = to.getChildFile (entry.getFile().getFileName());

            if (! (entry.isDirectory() ? copyFolderChecked (entry.getFile(), target) : copyFileChecked (entry.getFile(), target)))
                return false;
        }

        return true;
    }
}

int readBuildId (const juce::File& bundle)
{
    const auto plist = juce::parseXML (bundle.getChildFile ("Contents/Info.plist"));
    if (plist == nullptr)
        return 0;

    const auto* dict = plist->hasTagName ("dict") ? plist.get() : plist->getChildByName ("dict");
    if (dict == nullptr)
        return 0;

    // A plist dict is a flat row of key and value siblings, so the value is the element after its
    // key. Its text is parsed whatever its tag is: an integer 42 and a string 42 both give 42, and
    // text that is no number gives 0.
    for (const auto* element : dict->getChildIterator())
        if (element->hasTagName ("key") && element->getAllSubText() == "RavuBuildID")
            if (const auto* value = element->getNextElement())
                return value->getAllSubText().trim().getIntValue();

    return 0;
}

PluginInstaller::PluginInstaller (Paths p, int shipped, bool onlyUpdate)
    : juce::Thread ("RAVU installer"), paths (std::move (p)), shippedBuild (shipped), updateOnly (onlyUpdate)
{
}

PluginInstaller::~PluginInstaller()
{
    // The check stops between bundles; a copy in progress is waited for, never cut off.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    // Comes after the wait because run posts the update as its last step; cancelled earlier, it
    // could still be posted for an object that is going away.
    cancelPendingUpdate();
}

void PluginInstaller::start()
{
    startThread (juce::Thread::Priority::low);
}

void PluginInstaller::run()
{
    result = {};
    paths.staging.deleteRecursively();

    bool allOk = true;
    // install stands left of the && so that a failure of the first bundle does not keep the second
    // from being tried.
    for (const auto& b : bundles)
        if (! threadShouldExit())
            allOk = install (b.kind, b.bundle) && allOk;

    paths.staging.deleteRecursively();
    result.allOk = allOk && ! threadShouldExit();

    for (const auto& b : bundles)
    {
        const auto system = paths.systemPlugins.getChildFile (b.kind).getChildFile (b.bundle);
        if (paths.systemPlugins != juce::File() && system.isDirectory())
            log (utf8 ("관리자 폴더에도 플러그인이 있음 (바꾸지 않음): ") + system.getFullPathName() + buildIdSuffix (readBuildId (system)));
    }

    log (utf8 ("플러그인 확인 끝: 새로 깖 ") + juce::String (result.installed) + utf8 (", 바꿈 ") + juce::String (result.replaced)
         + utf8 (", 최신 ") + juce::String (result.upToDate) + utf8 (", 실패 ") + juce::String (result.failed));

    triggerAsyncUpdate();
}

void PluginInstaller::handleAsyncUpdate()
{
    if (onDone)
        onDone (result);
}

bool PluginInstaller::install (const juce::String& kind, const juce::String& bundle)
{
    const auto target = paths.userPlugins.getChildFile (kind).getChildFile (bundle);
    const bool exists = target.isDirectory();
    const int installedId = exists ? readBuildId (target) : 0;
    // With shippedBuild 42, an installed 41 is replaced, while 42 and 43 both count as up to date,
    // so a newer copy is not downgraded. A bundle that is missing under updateOnly raises no
    // counter but returns false, which makes allOk false.
    const bool replace = exists && installedId < shippedBuild;
    const bool fresh = ! exists && ! updateOnly;

    if (! replace && ! fresh)
    {
        if (exists)
            ++result.upToDate;
        return exists;
    }

    const auto shipped = paths.source.getChildFile (bundle);
    if (! shipped.isDirectory())
    {
        log (utf8 ("앱 안에 플러그인이 없음: ") + shipped.getFullPathName());
        ++result.failed;
        return false;
    }

    const auto staged = paths.staging.getChildFile ("new-" + bundle);
    const auto old = paths.staging.getChildFile ("old-" + bundle);
    const auto parent = target.getParentDirectory();
    juce::String error;

    if (! paths.staging.createDirectory() || ! copyFolderChecked (shipped, staged))
        error = utf8 ("작업 폴더에 복사 실패");
    else if (! staged.getChildFile ("Contents/Info.plist").existsAsFile())
        error = utf8 ("앱 안 플러그인이 이상함: ") + "Info.plist " + utf8 ("없음");
    else if (! parent.createDirectory() || ! parent.hasWriteAccess())
        error = utf8 ("쓸 수 없는 폴더: ") + parent.getFullPathName();

    if (error.isEmpty() && replace && ! target.moveFileTo (old))
        error = utf8 ("옛 플러그인을 옮기지 못함");

    // In a replacement the old bundle has already left its place here. Whatever a failed move put
    // at the target is removed first, so that the old one can be moved back.
    if (error.isEmpty() && ! staged.moveFileTo (target))
    {
        error = utf8 ("새 플러그인을 넣지 못함");
        target.deleteRecursively();
        if (replace && old.moveFileTo (target))
            error += utf8 (" (옛것을 되돌림)");
    }

    if (error.isNotEmpty())
    {
        log (bundle + ": " + error);
        ++result.failed;
        // The answer is whether a bundle is in place, not whether the update worked: a failed
        // replacement whose old copy was restored returns true, so failed can be 1 while allOk is
        // true.
        return target.isDirectory();
    }

    old.deleteRecursively();
    const int newId = readBuildId (target);

    if (replace)
    {
        ++result.replaced;
        log (utf8 ("바꿈: ") + target.getFullPathName() + " (RavuBuildID " + juce::String (installedId) + " -> " + juce::String (newId) + ")");
    }
    else
    {
        ++result.installed;
        log (utf8 ("새로 깖: ") + target.getFullPathName() + buildIdSuffix (newId));
    }

    return true;
}

} // namespace ravu::bridge
