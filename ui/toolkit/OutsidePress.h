#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ravu::ui
{

/** Watches the whole desktop for a mouse press that lands outside its owner (and outside the
    owner's children) while attached; an armed button uses it to disarm. Detaches itself when
    destroyed. Message thread only. */
class OutsidePress : public juce::MouseListener
{
public:
    OutsidePress (juce::Component& owner, std::function<void()> onOutside);
    ~OutsidePress() override;

    void attach();
    void detach();
    bool isAttached() const { return attached; }

    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::Component& owner;
    std::function<void()> onOutside;
    bool attached = false;
};

} // namespace ravu::ui
