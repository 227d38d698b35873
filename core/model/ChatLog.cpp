/*
 * Writes a chat transcript lazily: begin only records the names and the start time, and the first
 * append creates the file with its header. Text reaches the disk through writePiece, which latches
 * the first failure so that later calls do nothing and the log gets one entry.
 */
#include "core/model/ChatLog.h"

#include "core/base/AppLog.h"
#include "core/base/LogFiles.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

namespace
{

const char* const dateTimeFormat = "%Y-%m-%d %H:%M:%S";

} // namespace

ChatLog::ChatLog (juce::File folderToUse, std::function<juce::Time()> clockToUse)
    : folder (std::move (folderToUse)), clock (std::move (clockToUse))
{
}

juce::Time ChatLog::now() const
{
    return clock ? clock() : juce::Time::getCurrentTime();
}

void ChatLog::begin (const juce::String& base, const juce::String& title, const juce::String& code)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Runs before the fields change, so the end line still goes to the previous transcript's file.
    end();
    startTime = now();
    baseName = base.isNotEmpty() ? base : logfiles::sessionBaseName (startTime);
    roomTitle = title;
    roomCode = code;
    file = juce::File();
    active = true;
    failed = false;
}

void ChatLog::append (int kind, const juce::String& senderName, const juce::String& text)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! active || ! ensureFile())
        return;

    // "\r\n" is replaced first so that it counts as one break: "a\r\nb\rc" becomes "a", then "b"
    // and "c" on indented lines.
    const auto body = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n').replace ("\n", "\n  ");
    const auto who = kind == notice ? juce::String ("* ") : senderName + ": ";
    writePiece ("[" + now().formatted ("%H:%M:%S") + "] " + who + body + "\n");
}

void ChatLog::end()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! active)
        return;

    // Without a file there was no entry, and an end line alone must not create one.
    if (file != juce::File())
        writePiece (text::utf8 ("# 끝: ") + now().formatted (dateTimeFormat) + "\n");

    active = false;
}

bool ChatLog::ensureFile()
{
    // After a failed header the file stays set, so the flag decides and no second file is tried.
    if (file != juce::File())
        return ! failed;

    if (failed || folder == juce::File())
        return false;

    if (makePrivateFolder (folder) != 0)
    {
        failed = true;
        AppLog::write ("chat", text::utf8 ("채팅 기록 폴더를 만들지 못함: ") + folder.getFullPathName());
        return false;
    }

    // Set before the header is written, because writePiece ignores calls without a file. The
    // header carries the start of the stay, not the time of the first entry.
    file = logfiles::firstFreeFile (folder, baseName, ".txt");
    writePiece (text::utf8 ("# Ravu 채팅 기록\n# 방: ") + roomTitle
                + (roomCode.isNotEmpty() ? " (" + roomCode + ")" : juce::String()) + "\n"
                + text::utf8 ("# 시작: ") + startTime.formatted (dateTimeFormat) + "\n");
    return ! failed;
}

void ChatLog::writePiece (const juce::String& text)
{
    if (failed || file == juce::File())
        return;

    if (const auto result = logfiles::appendUtf8 (file, text); result.failed())
    {
        failed = true;
        AppLog::write ("chat", text::utf8 ("채팅 기록을 쓰지 못함: ") + file.getFullPathName() + " ("
                                   + result.getErrorMessage() + ")");
    }
}

} // namespace ravu::core
