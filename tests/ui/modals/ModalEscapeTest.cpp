#include "LobbyTesting.h"

#include "core/base/Text.h"
#include "core/fake/FakeRavuServer.h"
#include "ui/modals/CreateRoomModal.h"
#include "ui/modals/FilterModal.h"
#include "ui/modals/JoinCodeModal.h"
#include "ui/modals/LeaveConfirmModal.h"
#include "ui/modals/ManageMemberModal.h"
#include "ui/modals/ProfileModal.h"
#include "ui/modals/ReportModal.h"
#include "ui/modals/RoomSettingsModal.h"
#include "ui/modals/SettingsModal.h"
#include "ui/modals/AddFriendModal.h"
#include "ui/window/WindowProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include <X11/Xlib.h>
#undef KeyPress

namespace ravu::ui
{
namespace
{

using core::text::utf8;

/** A modal made afresh, with the function its owner would be told to close it through. */
using MakeModal = std::function<std::unique_ptr<ModalBase> (core::RavuCore&, std::function<void()> onClose)>;

template <typename M>
std::unique_ptr<ModalBase> closingThrough (std::unique_ptr<M> modal, std::function<void()> onClose)
{
    modal->onClose = std::move (onClose);
    return modal;
}

/** Gives the component's window the display's keyboard focus, as the window manager would on a
    click (the framework asks with the window's last user time, which the display turns down once
    the window manager has focused anything since); false while the window is not mapped. */
bool focusWindowOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XWindowAttributes attributes {};
    const auto window = peer != nullptr ? (::Window) (juce::pointer_sized_int) peer->getNativeHandle() : 0;
    const bool mapped = window != 0 && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    if (mapped)
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XCloseDisplay (display);
    return mapped;
}

/** The components under the root (the root included) that take the keyboard focus, in tree order. */
void collectFocusable (juce::Component& c, std::vector<juce::Component*>& found)
{
    if (c.getWantsKeyboardFocus() && c.isShowing() && c.isEnabled())
        found.push_back (&c);
    for (auto* child : c.getChildren())
        collectFocusable (*child, found);
}

/** The field's class, as a kind of field. */
juce::String kindOf (juce::Component& field)
{
    int status = 0;
    char* name = abi::__cxa_demangle (typeid (field).name(), nullptr, nullptr, &status);
    const juce::String kind (status == 0 && name != nullptr ? name : typeid (field).name());
    std::free (name);
    return kind;
}

std::vector<juce::Component*> focusable (juce::Component& root)
{
    std::vector<juce::Component*> found;
    collectFocusable (root, found);
    return found;
}

/** The user is in a room of their own, so that the room's dialogs have what they show. */
struct EscapeHost : ::testing::Test
{
    EscapeHost() { inRoom = host.ready() && host.enterOwnRoom (utf8 ("저녁 합주")); }

    /** Shows the modal and waits until what it loads has come (a profile, a settings page). */
    bool showSettled (ModalBase& modal)
    {
        if (! host.show (modal, 1000, 720))
            return false;
        return host.settle ([&] {
            if (auto* profile = dynamic_cast<ProfileModal*> (&modal))
                return profile->isLoaded();
            if (auto* settings = dynamic_cast<SettingsModal*> (&modal))
                return settings->getPage() != nullptr && settings->getPage()->isLoaded();
            return true;
        });
    }

    /** Gives the field the keyboard focus and presses Escape on the display; true once the
        modal has asked to close. A key that went to another window because the window manager
        moved the focus first is sent again; one the field took and kept is not. */
    bool escapeCloses (juce::Component& field, const bool& closed)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            // A window mapped while the window manager was still starting can stay unmapped: it
            // is shown again.
            auto nextShow = juce::Time::getMillisecondCounter() + 500;
            const bool focused = host.settle ([&] {
                if (! field.hasKeyboardFocus (true))
                {
                    if (focusWindowOf (field))
                        field.grabKeyboardFocus();
                    else if (juce::Time::getMillisecondCounter() > nextShow)
                    {
                        nextShow += 500;
                        field.getTopLevelComponent()->setVisible (false);
                        field.getTopLevelComponent()->setVisible (true);
                    }
                }
                return field.hasKeyboardFocus (true);
            });
            if (! focused)
                return false;
            winframe::sendEscape();
            host.settle ([&] { return closed || ! field.hasKeyboardFocus (true); });
            if (closed || field.hasKeyboardFocus (true))
                return closed;
        }
        return false;
    }

    test::UiHost host;
    bool inRoom = false;
};

core::JamSession::Member otherMember()
{
    core::JamSession::Member member;
    member.userId = core::FakeRavuServer::fixturePhotoUser;
    member.displayName = utf8 ("멤버");
    member.part = "bass";
    return member;
}

core::UserPublic photoUser()
{
    core::UserPublic user;
    user.id = core::FakeRavuServer::fixturePhotoUser;
    user.username = "photo";
    return user;
}

struct ModalCase
{
    juce::String name;
    MakeModal make;
};

std::vector<ModalCase> modalCases()
{
    std::vector<ModalCase> cases = {
        { "join by code", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<JoinCodeModal> (c), close); } },
        { "create room", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<CreateRoomModal> (c), close); } },
        { "filter", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<FilterModal> (c, core::RoomFilter {}), close); } },
        { "leave to create", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<LeaveConfirmModal> (c, true), close); } },
        { "add friend", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<AddFriendModal> (c), close); } },
        { "room settings", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<RoomSettingsModal> (c), close); } },
        { "manage member", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<ManageMemberModal> (c, otherMember()), close); } },
        { "profile", [] (core::RavuCore& c, auto close) { return closingThrough (std::make_unique<ProfileModal> (&c, photoUser(), 0), close); } },
        { "report", [] (core::RavuCore& c, auto close) {
             core::UserProfile target;
             target.user = photoUser();
             return closingThrough (std::make_unique<ReportModal> (c, target), close);
         } },
    };
    for (const int page : SettingsModal::tabsFor (false))
        cases.push_back ({ "settings " + SettingsModal::pageKeys()[page], [page] (core::RavuCore& c, auto close) {
                              return closingThrough (std::make_unique<SettingsModal> (c, SettingsModal::UpdateHooks {}, page), close);
                          } });
    return cases;
}

// Escape pressed on the display closes every dialog, whichever kind of its fields has the focus:
// the card itself, code cells, text fields, icon buttons, selects and scrolled pages.
TEST_F (EscapeHost, EscapeClosesEveryModalWhateverHasTheFocus)
{
    ASSERT_TRUE (inRoom);
    for (const auto& modalCase : modalCases())
    {
        SCOPED_TRACE (modalCase.name.toStdString());
        std::vector<std::pair<juce::String, size_t>> kinds; // the first field of each kind, by its place
        {
            auto modal = modalCase.make (host.core(), [] {});
            ASSERT_TRUE (showSettled (*modal));
            const auto fields = focusable (*modal);
            for (size_t i = 0; i < fields.size(); ++i)
            {
                const auto kind = kindOf (*fields[i]);
                if (std::none_of (kinds.begin(), kinds.end(), [&] (const auto& k) { return k.first == kind; }))
                    kinds.emplace_back (kind, i);
            }
        }
        EXPECT_FALSE (kinds.empty());

        for (const auto& [kind, index] : kinds)
        {
            SCOPED_TRACE (kind.toStdString());
            bool closed = false;
            auto modal = modalCase.make (host.core(), [&] { closed = true; });
            ASSERT_TRUE (showSettled (*modal));
            const auto fields = focusable (*modal);
            ASSERT_LT (index, fields.size());
            auto* field = fields[index];
            EXPECT_TRUE (escapeCloses (*field, closed));
        }
    }
}

} // namespace
} // namespace ravu::ui
