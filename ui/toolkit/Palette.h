/*
 * Defines the theme's colours as ARGB constants, where inline gives the whole program one object
 * per name. Widgets read them directly and derive variants with withAlpha, as PartSelector does
 * for a disabled cell, so changing a value changes every widget that names it.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one light theme's colours. Paint code names a colour by its role, never by a literal
    value; both deliverables compile the same constants. */
namespace ravu::ui::palette
{

// Text and glyphs; MuteButton also uses it for the highlighted icon, one step darker than
// inkSecondary.
inline const juce::Colour ink            { 0xFF1A1A1Au };
inline const juce::Colour inkSecondary   { 0xFF767676u };
inline const juce::Colour inkTertiary    { 0xFFAAAAAAu };
inline const juce::Colour inkMuted       { 0xFF8A8A8Au };
// The one translucent entry: alpha 0x66 is 102 of 255, or 40 percent of ink, so what lies beneath
// shows through.
inline const juce::Colour scrim          { 0x661A1A1Au };
inline const juce::Colour lineStrong     { 0xFFD5D5D5u };
inline const juce::Colour lineSubtle     { 0xFFDDDDDDu };
// Outlines the round pan knob and the unmuted microphone box, both filled with canvas.
inline const juce::Colour track          { 0xFFE0E0E0u };
// The footer's hairline and the border of an empty, unfocused code cell.
inline const juce::Colour line           { 0xFFEBEBEBu };
inline const juce::Colour lineFaint      { 0xFFECECECu };
inline const juce::Colour lineDisabled   { 0xFFCCCCCCu };
inline const juce::Colour surface        { 0xFFFFFFFFu };
inline const juce::Colour canvas         { 0xFFFCFCFCu };
inline const juce::Colour rowHover       { 0xFFF8F8F8u };
inline const juce::Colour canvasSunken   { 0xFFF7F7F7u };
inline const juce::Colour fill           { 0xFFF5F5F5u };
inline const juce::Colour fillPressed    { 0xFFF0F0F0u };
inline const juce::Colour sidebarHover   { 0xFFEFEFEFu };
inline const juce::Colour meterTrack     { 0xFFE5E5EAu };
// Fills the selected part cell, and at 45 percent alpha marks the caret on a filled code cell.
inline const juce::Colour accent         { 0xFFFFD8E4u };
inline const juce::Colour accentPressed  { 0xFFF5C2D2u };
inline const juce::Colour accentLine     { 0xFFF2B8CAu };
inline const juce::Colour accentSoft     { 0xFFFFF0F4u };
inline const juce::Colour danger         { 0xFFD92D20u };
inline const juce::Colour dangerLine     { 0xFFF2C4C0u };
inline const juce::Colour dangerSoft     { 0xFFFEF3F2u };
inline const juce::Colour dangerSoftLine { 0xFFF4C7C3u };
// Darker than danger, which it replaces while a muted MuteButton is highlighted.
inline const juce::Colour dangerInk      { 0xFFB42318u };
inline const juce::Colour dangerTint     { 0xFFFDF2F1u };
inline const juce::Colour badge          { 0xFFF2545Bu };
inline const juce::Colour warnSoft       { 0xFFFFF8C5u };
inline const juce::Colour warnInk        { 0xFF8A5A00u };
inline const juce::Colour positive       { 0xFF34C759u };
inline const juce::Colour levelHigh      { 0xFFFFCC00u };
inline const juce::Colour levelHot       { 0xFFFF9500u };
inline const juce::Colour levelClip      { 0xFFFF3B30u };
inline const juce::Colour success        { 0xFF1F9D55u };
inline const juce::Colour sprout         { 0xFF7DBF3Fu };
inline const juce::Colour discord        { 0xFF5865F2u };
inline const juce::Colour discordPressed { 0xFF4752C4u };
inline const juce::Colour closeHover     { 0xFFC42B1Cu };
inline const juce::Colour closePressed   { 0xFFA82418u };

} // namespace ravu::ui::palette
