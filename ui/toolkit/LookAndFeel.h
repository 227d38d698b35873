#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::ui
{

/** A combo box that puts icons in front of its items also inherits this; the look-and-feel asks
    it for the icons and for the least width of its opened list. */
class ComboItemIcons
{
public:
    virtual ~ComboItemIcons() = default;
    virtual bool hasItemIcons() const = 0;
    virtual void drawItemIcon (juce::Graphics& g, int itemId, juce::Rectangle<float> area) = 0;
    /** 0 for none. */
    virtual int popupMinWidth() const = 0;
};

/** Makes the framework's own widgets (text editors, combo boxes and their lists, labels, scroll
    bars, tooltips, carets) look like the program's controls, in Pretendard. One instance per
    editor window, owned and installed by it. Message thread only. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::MouseCursor getMouseCursorFor (juce::Component& component) override;
    /** The desktop's event sound instead of the framework's BEL on standard output. */
    void playAlertSound() override;

    /** The window's background, with the frame dimmed under a dialog's scrim as the content is. */
    void fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                        juce::ResizableWindow& window) override;

    bool areScrollbarButtonsVisible() override { return false; }
    int getDefaultScrollbarWidth() override { return 8; }
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    int getPopupMenuBorderSize() override { return 4; }
    int getMenuWindowFlags() override { return 0; }
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;
    void drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    juce::Font getPopupMenuFont() override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace ravu::ui
