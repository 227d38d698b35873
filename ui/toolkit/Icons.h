#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ravu::ui
{

/** The built-in line icons: SVG bodies whose colours are the placeholder "{C}", recoloured on
    demand and cached per (icon, colour) for the process. Message thread only. */
enum class Icon
{
    chevronDownSmall,
    closeSmall,
    close,
    settings,
    bell,
    sliders,
    userPlus,
    externalLink,
    speakerSmall,
    play,
    checkSmall,
    settingsMedium,
    chevronDownBar,
    home,
    grid,
    hash,
    sidebar,
    plus,
    door,
    users,
    doorPlus,
    userPlusLight,
    chevronDown,
    chevronUpDown,
    chevronLeft,
    chevronRight,
    plusBold,
    logOut,
    mic,
    micOff,
    more,
    flag,
    warning,
    lock,
    check,
    lockLight,
    clock,
    image,
    metronome,
    mixer,
    heart,
    sun,
    sprout,
    refresh,
    history,
    pulse,
    volume,
    cloud,
    signOut,
    smile,
    info,
    user,
    bellLight,
    settingsLight,
    download,
    alert
};

struct IconSvg
{
    juce::String viewBox; // "0 0 width height"
    juce::String body;
};

/** The view box and body template; any other id gives "0 0 12 12" and an empty body. */
IconSvg iconSvg (Icon icon);

/** The cached drawable of the icon in the colour (its alpha applied to the whole drawable), or null. */
const juce::Drawable* iconDrawable (Icon icon, juce::Colour colour);

/** Fits the icon centred into the area, rotated by rotation radians about the area's centre. */
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float rotation = 0.0f);

/** The icon of a review tag id (exact comparison), if it has one. */
std::optional<Icon> reviewTagIcon (const juce::String& tagId);

/** The newcomer sprout mark, drawn from a per-size cached image onto whole physical pixels. */
void drawSproutMark (juce::Graphics& g, juce::Rectangle<float> area);
/** The mark on an n x n image; knockOut cuts a gap into the left leaf around the right one. */
juce::Image renderSproutImage (int size, bool knockOut);
/** The bounds of the stroked mark in its 24-unit grid. */
juce::Rectangle<float> sproutMarkBox();

struct SproutMarkArea
{
    juce::Rectangle<float> image;
    juce::Rectangle<float> ink;
};
/** Where the mark's image goes for ink that starts at x and is vertically centred on centreY. */
SproutMarkArea sproutMarkArea (float x, float centreY, float size);

/** The instrument part's icon by its id; an unknown id draws the "other" icon. Style 1 is thin. */
void drawPartIcon (juce::Graphics& g, const juce::String& partId, juce::Rectangle<float> area, float size,
                   juce::Colour colour, int style);
/** The part's Korean label; "그 외" for anything but the five named ids. */
juce::String partLabel (const juce::String& partId);

/** The community service's logo mark filled in the colour, fitted centred into the area. */
void drawDiscordMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

/** Whether the user asked the system for reduced motion. */
bool prefersReducedMotion();

} // namespace ravu::ui
