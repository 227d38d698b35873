#pragma once

#include "ui/app/AppRoot.h"
#include "ui/app/UiHost.h"
#include "ui/toolkit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::test
{

/** The first component of type T in the tree under the root (the root included), or null. */
template <typename T>
T* findIn (juce::Component& root)
{
    if (auto* t = dynamic_cast<T*> (&root))
        return t;
    for (auto* child : root.getChildren())
        if (auto* t = findIn<T> (*child))
            return t;
    return nullptr;
}

/** The signed-in root shown on the UI test host at the default window size with the program's look. */
struct LobbyRoot
{
    static constexpr int width = 1280, height = 800;

    explicit LobbyRoot (UiHost& h, ui::HomeScreen::UpdateHooks hooks = {}) : host (h), view (h.core(), std::move (hooks))
    {
        view.setLookAndFeel (&lnf);
        shown = host.ready() && host.show (view, width, height);
    }
    ~LobbyRoot() { view.setLookAndFeel (nullptr); }

    template <typename T>
    T* open() { return findIn<T> (view); }

    UiHost& host;
    ui::LookAndFeel lnf;
    ui::AppRoot view;
    bool shown = false;
};

} // namespace ravu::test
