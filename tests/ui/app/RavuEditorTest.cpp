/*
 * Checks four decisions of the editor that need no window: its first size, who gets a key press,
 * whether a build updates itself and what the home screen shows of the updater. Each test runs a
 * table of cases through one static function of the editor and shares no state with the others.
 * The checks do not stop at a failure, so one run reports every wrong row.
 */
#include "ui/app/RavuEditor.h"

#include <gtest/gtest.h>

namespace ravu
{
namespace
{

TEST (RavuEditor, FirstSizeFromTheStoredBounds)
{
    // Width and height are judged apart. On the desktop 1023 falls one short of 1024 and becomes
    // 1280, while the 900 beside it is kept. The plug-in has its own defaults, so the same stored
    // 1100 x 500 gives a height of 600 there and 800 on the desktop.
    const struct
    {
        juce::Rectangle<int> stored;
        bool plugin;
        int width, height;
    } cases[] = { { { 0, 0, 1100, 500 }, false, 1100, 800 },  // too low: the default height, the width stays
                  { {}, false, 1280, 800 },                   // none yet
                  { { 0, 0, 1024, 680 }, false, 1024, 680 },  // the minimum itself
                  { { 0, 0, 1023, 900 }, false, 1280, 900 },
                  { {}, true, 900, 600 },                     // the plug-in
                  { { 0, 0, 1100, 500 }, true, 1100, 600 } };
    for (const auto& c : cases)
    {
        const auto size = RavuEditor::initialSize (c.stored, c.plugin);
        EXPECT_EQ (size.getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ (size.getHeight(), c.height) << c.stored.toString();
    }
}

TEST (RavuEditor, KeyRouting)
{
    using R = RavuEditor::KeyRoute;
    using K = RavuEditor::KeyState;
    const struct
    {
        // The flags are filled by position, so reordering the fields of KeyState would change what
        // the rows mean and still compile. The rows also fix a precedence: the settings shortcut
        // wins over a focused text field, the field wins over the root, and an open dialog keeps
        // keys from the root.
        K key;
        R route;
        const char* what;
    } cases[] = {
        { { true, true, false, false, false, false }, R::toggleSettings, "Ctrl+, on a sign-in step is consumed (and opens nothing)" },
        { { true, true, false, true, true, true }, R::toggleSettings, "Ctrl+, with the dialog open closes it, even from a text field" },
        { { false, true, false, true, false, true }, R::toTextField, "a typed , reaches the focused field" },
        { { false, false, true, false, true, true }, R::closeSettings, "Escape closes the dialog" },
        { { false, false, false, false, true, true }, R::notConsumed, "other keys pass the open dialog" },
        { { false, false, true, false, false, true }, R::toAppRoot, "the signed-in root gets the rest" },
        { { false, false, true, false, false, false }, R::notConsumed, "a sign-in step without a root" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RavuEditor::routeKey (c.key), c.route) << c.what;
}

TEST (RavuEditor, OnlyTheDesktopApplicationOfANumberedBuildUpdatesItself)
{
    // Both conditions have to hold: 10154 is refused once the application flag is false, and 0 is
    // refused although it is true.
    const struct { bool desktopApplication; int32_t build; bool updates; const char* what; } cases[] = {
        { true, 10154, true, "a release of the desktop application" },
        { true, 0, false, "a development build has no manifest of its own" },
        { true, -1, false, "nor has any build below 1" },
        { false, 10154, false, "the plug-in leaves updates to the application" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RavuEditor::updatesItself (c.desktopApplication, c.build), c.updates) << c.what;
}

TEST (RavuEditor, HomeUpdateState)
{
    using U = RavuUpdater::State;
    using H = ui::HomeScreen::UpdateHooks;
    const struct
    {
        U state;
        // Decides how a failed updater is shown when nothing blocks the install: none before an
        // attempt, failed after one.
        bool attempted;
        // Reason 1 shows failed even while the updater says available; reason 2 leaves available
        // as it is.
        int blockReason;
        bool heldBack;
        H::State shown;
        const char* what;
    } cases[] = {
        { U::available, false, 0, false, H::available, "a build to fetch" },
        { U::available, false, 1, false, H::failed, "outside an AppImage: the cannot-install notice, before any attempt" },
        { U::available, false, 2, false, H::available, "an old system is not a place to move from" },
        { U::failed, false, 0, false, H::none, "a failed check says nothing" },
        { U::failed, true, 0, false, H::failed, "a failed download offers another try" },
        { U::failed, false, 1, false, H::failed, "cannot install from here" },
        { U::downloading, true, 0, false, H::downloading, "" },
        { U::ready, true, 0, true, H::downloaded, "held back while in a room" },
        { U::ready, true, 0, false, H::installing, "" },
        { U::upToDate, false, 0, false, H::none, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RavuEditor::homeUpdateState (c.state, c.attempted, c.blockReason, c.heldBack), c.shown) << c.what;
}

} // namespace
} // namespace ravu
