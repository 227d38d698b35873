/*
 * Checks the texts shown for errors and input rules, the filter for addresses that may be opened,
 * the hand-over to the system's opener, and the reading of developer options. Tables hold the
 * inputs and expected results for the pure functions. The opening tests change process-wide state,
 * namely the hook from urlOpenHook and the PATH variable, and put it back before they end, so that
 * later tests meet the normal opener.
 */
#include "ui/toolkit/DevOptions.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/OpenUrl.h"

#include "support/TempFolder.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ravu::ui
{
namespace
{

using core::ErrorCode;
using core::rules::Verdict;

using ravu::test::u;

TEST (FormTexts, ErrorTextByCode)
{
    // network and timeout share one text. invalidCredentials has no text of its own here and gets
    // the same general one as unknown.
    const struct
    {
        ErrorCode code;
        const char* text;
    } cases[] = { { ErrorCode::clientOutdated, "앱을 업데이트해 주세요" },
                  { ErrorCode::rateLimited, "잠시 뒤 다시 시도해 주세요" },
                  { ErrorCode::network, "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" },
                  { ErrorCode::timeout, "서버에 연결하지 못했어요. 인터넷 연결을 확인해 주세요" },
                  { ErrorCode::invalidCredentials, "문제가 생겼어요. 다시 시도해 주세요" },
                  { ErrorCode::unknown, "문제가 생겼어요. 다시 시도해 주세요" } };
    for (const auto& c : cases)
        EXPECT_EQ (errorText (core::ApiError (c.code)), u (c.text)) << core::errorCodeName (c.code);
}

TEST (FormTexts, RuleTextsByVerdict)
{
    const struct
    {
        // A plain function pointer lets one table drive three rule functions. An empty text means
        // there is nothing to show, as for ok and empty input. badChars gives a text for an email
        // or a password but none for a nickname.
        juce::String (*rule) (Verdict);
        Verdict verdict;
        const char* text;
    } cases[] = { { emailRuleText, Verdict::ok, "" },
                  { emailRuleText, Verdict::empty, "" },
                  { emailRuleText, Verdict::tooLong, "이메일이 너무 길어요" },
                  { emailRuleText, Verdict::badForm, "이메일 형식이 맞지 않아요" },
                  { emailRuleText, Verdict::badChars, "이메일 형식이 맞지 않아요" },
                  { nicknameRuleText, Verdict::tooShort, "2자 이상 입력해 주세요" },
                  { nicknameRuleText, Verdict::tooLong, "12자까지 쓸 수 있어요" },
                  { nicknameRuleText, Verdict::emoji, "이모지는 쓸 수 없어요" },
                  { nicknameRuleText, Verdict::empty, "" },
                  { nicknameRuleText, Verdict::badChars, "" },
                  { passwordRuleText, Verdict::tooShort, "8자 이상 입력해 주세요" },
                  { passwordRuleText, Verdict::tooLong, "128자까지 쓸 수 있어요" },
                  { passwordRuleText, Verdict::badChars, "영문, 숫자, 특수문자만 쓸 수 있어요 (공백 제외)" },
                  { passwordRuleText, Verdict::weak, "영문, 숫자, 특수문자를 하나씩 넣어 주세요" },
                  { passwordRuleText, Verdict::ok, "" } };
    for (const auto& c : cases)
        EXPECT_EQ (c.rule (c.verdict), u (c.text)) << (int) c.verdict;
}

TEST (OpenUrl, OnlyWebAddressesAndTheOwnAppealMailOpen)
{
    const juce::String appeal = juce::String ("mailto:") + RAVU_APPEAL_ADDRESS;
    // http and https pass in either letter case if a host follows. The host may be non-ASCII, an
    // IPv4 address or a bracketed IPv6 address, and a port must consist of digits. A user part
    // before @ is refused even when the host is good, and so are spaces and control characters, in
    // the path too. The appeal mail passes alone or followed by a query, but not with more text
    // attached to the address.
    const struct
    {
        juce::String address;
        bool opens;
    } cases[] = { { "https://example.com/a?b=c", true },
                  { "http://example.com", true },
                  { "HTTPS://example.com/", true },
                  { appeal + "?subject=%5B%EC%9D%B4%5D", true },
                  { appeal, true },
                  { "mailto:someone@example.com", false },
                  { appeal + ".evil.example", false },
                  { "file:///etc/passwd", false },
                  { "javascript:alert(1)", false },
                  { "smb://host/share", false },
                  { "/usr/bin/xterm", false },
                  { "xterm", false },
                  { "https:/no-host", false },
                  { "https://", false },
                  { "https://example.com:8080/x#top", true },
                  { "https://127.0.0.1/", true },
                  { "https://[::1]:8080/", true },
                  { u ("https://한국.kr/"), true },
                  { "https://example.com?q=1", true },
                  { "https://?x=1", false },
                  { "https://#frag", false },
                  { "https://@evil.example", false },
                  { "https://user@example.com/", false },
                  { "https://exa mple.com/", false },
                  { "https://example.com\x01/x", false },
                  { "https://example.com/a\tb", false },
                  { "https://example.com/\x7f", false },
                  { "https://-bad.example/", false },
                  { "https://a..b/", false },
                  { "https://example.com:/", false },
                  { "https://example.com:80a/", false },
                  { "https://[::1/", false },
                  { "https://[zz::1]/", false },
                  { "", false } };
    for (const auto& c : cases)
        EXPECT_EQ (isOpenableUrl (c.address), c.opens) << c.address;

    juce::StringArray hooked;
    // The hook takes the place of the real opener, so no browser starts. toString (true) keeps the
    // query in the recorded address.
    urlOpenHook() = [&] (const juce::URL& url) { hooked.add (url.toString (true)); };
    openUrl (juce::URL::createWithoutParsing ("file:///etc/passwd"));
    openUrl (juce::URL::createWithoutParsing ("https://example.com/x"));
    // The lambda refers to the local list, which dies with this test. Left installed, it would
    // also keep the next test from reaching its stub.
    urlOpenHook() = nullptr;
    EXPECT_EQ (hooked, juce::StringArray ("https://example.com/x")) << "a refused address never reaches the opener";
}

TEST (OpenUrl, AnAddressReachesTheOpenerAsOneUnchangedArgument)
{
    const auto folder = test::uniqueTempFolder ("ravu-open-url");
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("args");
    const auto stub = folder.getChildFile ("xdg-open");
    // The stub writes its argument count and first argument under a temporary name and then
    // renames it, so the wait below cannot read half a record. The explicit "\n" replaces JUCE's
    // default of carriage return and line feed, which would spoil the script's first line.
    stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.getFullPathName() + ".tmp\"\nmv \""
                          + record.getFullPathName() + ".tmp\" \"" + record.getFullPathName() + "\"\n",
                          false, false, "\n");
    ASSERT_TRUE (stub.setExecutePermission (true));
    // The folder goes in front, so the stub is found before an installed xdg-open. The old entries
    // stay because the script needs mv.
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // Holds a command substitution, backticks and both kinds of quote. A shell that evaluated the
    // address would create the file "ran" or change the recorded text.
    const juce::String address = "https://example.com/$(touch " + folder.getChildFile ("ran").getFullPathName() + ")?q=\"x'`id`";
    openUrl (juce::URL::createWithoutParsing (address));
    // The stub runs in a process of its own, so its record may appear after openUrl returns. The
    // loop gives up after 500 waits of 10 ms, about 5 seconds, and the comparison then fails on an
    // empty record.
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    // The record's first line is the argument count. A count of 1 shows that the address was not
    // split at its space or quotes.
    EXPECT_EQ (juce::StringArray::fromLines (record.loadFileAsString().trimEnd()), juce::StringArray ("1", address));
    EXPECT_FALSE (folder.getChildFile ("ran").exists()) << "no shell ran the address";
    folder.deleteRecursively();
}

TEST (DevOptions, FilledFromTheProgramsOptions)
{
    const struct
    {
        // A "command" value wins over uitest, while uitest and showcase otherwise supply their own
        // names as the command. dev-jam counts by being present, even with an empty value. chrome
        // selects Windows for "win", Mac for "mac" and neither for another value.
        std::vector<std::pair<const char*, const char*>> options;
        const char* command;
        bool devJam, windows, mac;
    } cases[] = { { {}, "", false, false, false },
                  { { { "uitest", "" } }, "uitest", false, false, false },
                  { { { "uitest", "chrome" }, { "command", "settings=audio" } }, "settings=audio", false, false, false },
                  { { { "showcase", "jam" } }, "showcase", false, false, false },
                  { { { "dev-jam", "" }, { "chrome", "win" } }, "", true, true, false },
                  { { { "chrome", "mac" } }, "", false, false, true },
                  { { { "chrome", "other" } }, "", false, false, false } };
    for (const auto& c : cases)
    {
        juce::StringPairArray options;
        for (const auto& [name, value] : c.options)
            options.set (name, value);
        const auto d = makeDevOptions (options);
        EXPECT_EQ (d.devCommand, juce::String (c.command));
        EXPECT_EQ (d.devJam, c.devJam);
        EXPECT_EQ (d.forceWindowsChrome, c.windows);
        EXPECT_EQ (d.simulateMacChrome, c.mac);
        // The full set is kept, so a value such as "jam" stays readable even though devCommand
        // holds just "showcase".
        EXPECT_EQ (d.values, options);
    }
}

} // namespace
} // namespace ravu::ui
