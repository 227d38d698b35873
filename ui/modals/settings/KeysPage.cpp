/*
 * Builds the read-only shortcuts page from a fixed table, one row for each action. Each row gets a
 * Keys component that draws its caps, and the page owns both. Measuring and painting share
 * capWidth, so the attached width fits what is drawn.
 */
#include "ui/modals/settings/KeysPage.h"

#include "core/base/Text.h"
#include "ui/modals/settings/PageParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"

namespace ravu::ui::settings
{
using namespace theme;

namespace
{
using core::text::utf8;

/** The key caps of one shortcut, right-aligned. */
struct Keys : juce::Component
{
    explicit Keys (juce::StringArray k) : keys (std::move (k)) {}

    // Rounds the text width up and adds 12 of padding, but never goes below 24, so a single letter
    // gets a square cap. A text 27.3 wide gives 28 + 12 = 40.
    static int capWidth (const juce::String& cap)
    {
        return juce::jmax (24, (int) std::ceil (stringWidth (font (500, 12.0f), cap)) + 12);
    }

    int preferredWidth() const
    {
        int w = 0;
        for (auto& cap : keys)
            w += capWidth (cap) + 4;
        return w;
    }

    void paint (juce::Graphics& g) override
    {
        // preferredWidth counts a gap of 4 after the last cap as well; adding 4 here drops it.
        // Caps of 40 and 24 in a width of 72 run from 4 to 44 and from 48 to 72, flush right.
        float x = (float) (getWidth() - preferredWidth() + 4);
        for (auto& cap : keys)
        {
            const float cw = (float) capWidth (cap);
            g.setColour (palette::surface);
            g.fillRoundedRectangle (x, 0.0f, cw, 24.0f, 5.0f);
            g.setColour (palette::line);
            g.drawRoundedRectangle (x + 0.5f, 0.5f, cw - 1.0f, 23.0f, 5.0f, 1.0f);
            // Thickens the bottom edge, inset by 2 on both sides.
            g.fillRect (x + 2.0f, 22.5f, cw - 4.0f, 1.0f);
            g.setColour (palette::ink);
            g.setFont (font (500, 12.0f));
            g.drawText (cap, juce::Rectangle<float> (x, 0.0f, cw, 24.0f), juce::Justification::centred, false);
            x += cw + 4.0f;
        }
    }

    juce::StringArray keys;
};

/** The keyboard shortcuts, read only. */
class KeysPage : public Page
{
public:
    explicit KeysPage (SettingsModal& o) : Page (o)
    {
        static const struct { const char* action; std::initializer_list<const char*> caps; } table[] = {
            { "내 송출 끄기 / 켜기", { "M" } },        { "모니터 끄기 / 켜기", { "N" } },
            { "마스터 볼륨 올리기", { "Ctrl", "↑" } }, { "마스터 볼륨 내리기", { "Ctrl", "↓" } },
            { "채팅 입력", { "Enter" } },              { "설정 열기", { "Ctrl", "," } },
            { "창 닫기", { "Esc" } },
        };
        for (const auto& entry : table)
        {
            juce::StringArray caps;
            // The table holds UTF-8 bytes, arrows included, so they go through utf8 before
            // becoming JUCE strings.
            for (auto* cap : entry.caps)
                caps.add (utf8 (cap));
            auto* keys = keyCaps.add (new Keys (caps));
            auto* row = ownedRows.add (new Row (utf8 (entry.action), {}));
            attachRow (*this, *row, keys, keys->preferredWidth(), 24);
        }
    }

private:
    // Members are destroyed in reverse order, so the rows go before the caps attached to them.
    juce::OwnedArray<Keys> keyCaps;
    juce::OwnedArray<Row> ownedRows;
};
} // namespace

std::unique_ptr<SettingsModal::Page> makeKeysPage (SettingsModal& owner)
{
    return std::make_unique<KeysPage> (owner);
}

} // namespace ravu::ui::settings
