/*
 * Lays out the toolkit's controls on boards of fixed size, takes a snapshot of each board and
 * compares it with a stored reference picture. States that need a user or a live source, such as
 * an error, a ping or a meter level, are set by hand before the snapshot. A change in a control's
 * look, or in a position here, therefore shows up as a picture mismatch. The controls are local
 * variables or members that the board does not own.
 */
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Card.h"
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/CollapseButton.h"
#include "ui/toolkit/ConfirmIconButton.h"
#include "ui/toolkit/ContentCard.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/DiscordButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/MuteButton.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PanKnob.h"
#include "ui/toolkit/PingBadge.h"
#include "ui/toolkit/Popover.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TextInput.h"
#include "ui/toolkit/Tip.h"
#include "ui/toolkit/Toggle.h"
#include "ui/toolkit/TrackedDigits.h"

#include "support/Utf8.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace
{

namespace ui = ravu::ui;
namespace palette = ravu::ui::palette;

using ravu::test::u;

/** A canvas-coloured board holding the controls of one gallery, with the look-and-feel set. */
struct Board : juce::Component
{
    // The look-and-feel is set on the board and reaches the controls through their parent, so a
    // control has its final look only once it is placed.
    Board (int w, int h) { setSize (w, h); setLookAndFeel (&lookAndFeel); }
    // The look-and-feel is a member and dies before the component base does, so it must be taken
    // off first.
    ~Board() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (palette::canvas); }
    // Bounds are in the board's own coordinates. The board keeps just a pointer to the control, so
    // the control must live until the snapshot is taken.
    void place (juce::Component& c, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (c);
        c.setBounds (bounds);
    }

    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    ui::LookAndFeel lookAndFeel;
};

TEST (ControlsGalleryTest, InputsAndSelections)
{
    // Declared ahead of the controls, so they are destroyed first and take themselves off a board
    // that still exists.
    Board board (360, 330);
    ui::TextInput name (u ("닉네임"), false), filled ("", false), error ("", false), disabled (u ("비활성"), false),
        memo (u ("소개를 적어 주세요"), true);
    // The guitar sign takes four bytes in UTF-8 and is not in most text fonts, so this also draws
    // a character from a fallback font inside the field.
    filled.setText (u ("합주하는 사람 \U0001F3B8"), false);
    filled.setPrefix ("@");
    error.setText ("bad@", false);
    error.setError (true);
    disabled.setEnabled (false);
    board.place (name, { 12, 12, 160, 36 });
    board.place (filled, { 188, 12, 160, 36 });
    board.place (error, { 12, 56, 160, 36 });
    board.place (disabled, { 188, 56, 160, 36 });
    board.place (memo, { 12, 100, 336, 56 });

    ui::OtpInput code (0, 2);
    code.setCode ("AB2");
    board.place (code, { 12, 164, 336, 44 });

    ui::Select select;
    select.setOptions ({ "48000", "44100" }, { "48 kHz", "44.1 kHz" });
    board.place (select, { 12, 216, 120, 32 });
    ui::Checkbox off, on;
    // Sets the state without telling listeners; the picture needs just the look.
    on.setToggleState (true, juce::dontSendNotification);
    board.place (off, { 140, 224, 16, 16 });
    board.place (on, { 162, 224, 16, 16 });
    ui::Toggle toggleOff, toggleOn;
    toggleOn.setOn (true, false);
    board.place (toggleOff, { 186, 222, 30, 20 });
    board.place (toggleOn, { 222, 222, 30, 20 });
    // The two forms of the control: rows takes a single selected id, chips takes a list of them.
    ui::Choice rows (1, false), chips (0, true);
    rows.setOptions ({ "a", "b", "c" }, { u ("공개"), u ("친구"), u ("비공개") });
    rows.setSelectedId ("b");
    chips.partIcons = true;
    chips.setOptions ({ "guitar", "drums", "vocal" }, { u ("기타"), u ("드럼"), u ("보컬") });
    chips.setSelectedIds ({ "drums" });
    board.place (rows, { 12, 256, 200, 32 });
    board.place (chips, { 12, 298, 336, 19 });

    ravu::test::expectMatchesPicture (ravu::test::snapshot (board), "ui/toolkit/references/inputs");
}

TEST (ControlsGalleryTest, Buttons)
{
    Board board (360, 250);
    // Components cannot be copied or moved, and the board holds their addresses. Behind unique_ptr
    // they stay in place while the vector grows.
    std::vector<std::unique_ptr<ui::Button>> buttons;
    // Texts are matched to variants by position, so this list must keep the enum's order and have
    // 13 entries for the values 0 to 12.
    const char* texts[] = { "확인", "취소", "고스트", "크게", "크게 보조", "삭제", "칩", "강조", "위험", "텍스트", "링크", "밑줄", "토글" };
    for (int v = 0; v <= 12; ++v)
    {
        auto& b = *buttons.emplace_back (std::make_unique<ui::Button> ((ui::ButtonVariant) v, u (texts[v])));
        // Four to a row: variant 6 gets column 2 and row 1, at x = 12 + 2 * 86 = 184 and y = 12 +
        // 44 = 56.
        const int col = v % 4, row = v / 4;
        // The cap of 80 keeps a long label inside the column step of 86, with at least 6 pixels
        // between neighbours.
        board.place (b, { 12 + col * 86, 12 + row * 44, juce::jmin (b.preferredWidth(), 80), 40 });
    }
    ui::Button dimmed (ui::ButtonVariant::primary, u ("비활성")), withIcon (ui::ButtonVariant::secondary, u ("추가")),
        onChip (ui::ButtonVariant::chip, u ("켜짐")), armed (ui::ButtonVariant::secondary, u ("나가기"));
    dimmed.setEnabled (false);
    // Set before the button is placed, because preferredWidth() counts the icon.
    withIcon.icon = (int) ui::Icon::plus;
    onChip.setOn (true);
    // These three fill the rest of the last grid row. Variant 12 stands at x = 12, y = 144, and
    // the next columns start at 98, 184 and 270.
    board.place (dimmed, { 98, 144, dimmed.preferredWidth(), 32 });
    board.place (withIcon, { 184, 144, withIcon.preferredWidth(), 32 });
    board.place (onChip, { 270, 150, onChip.preferredWidth(), 19 });

    ui::DiscordButton discord (u ("커뮤니티 참여"), 32);
    board.place (discord, { 12, 188, 160, 32 });
    ui::CollapseButton expanded (false), folded (false);
    folded.setExpanded (false);
    board.place (expanded, { 180, 194, 19, 19 });
    board.place (folded, { 204, 194, 19, 19 });
    ui::IconButton settings (ui::Icon::settings, ui::IconButtonStyle::outlined, 16.0f), bell (ui::Icon::bell, ui::IconButtonStyle::soft, 16.0f);
    bell.setBadge (true);
    board.place (settings, { 228, 188, 32, 32 });
    board.place (bell, { 262, 188, 32, 32 });
    ui::MuteButton mute;
    mute.setMuted (true);
    board.place (mute, { 298, 194, 19, 19 });
    ui::ConfirmIconButton leave (ui::Icon::logOut);
    board.place (leave, { 322, 188, 32, 32 });

    ravu::test::expectMatchesPicture (ravu::test::snapshot (board), "ui/toolkit/references/buttons");
}

/** A modal with a footer, drawn on its own board. */
struct DialogBoard : Board
{
    // The base board is built before the members and the body runs after them, so the controls
    // exist by the time they are placed. At the end the members go first, while the look-and-feel
    // they use is still alive.
    DialogBoard() : Board (360, 390)
    {
        // The popover gets 68 more than its 180 by 90 body in both directions, which makes 248 by
        // 158.
        place (popover, { 0, 0, 180 + 68, 90 + 68 });
        popover.subtitle = "3";
        place (card, { 200, 12, 148, 120 });
        card.setTitle (u ("멤버"), true, false);
        place (modal, { 0, 140, 360, 160 });
        ok.fixedWidth = 60;
        // The footer is given pointers to the two buttons, which stay members of this board.
        footer.setButtons ({ &cancel, &ok });
        footer.setMessage (u ("저장하지 않은 변경이 있어요"), palette::danger);
        modal.setContent (&footer, 58);
    }
    // The content card's background is a paint function and not a component, so it is drawn here,
    // after the children. It starts at y = 310, below the modal, which ends at 140 + 160 = 300.
    void paintOverChildren (juce::Graphics& g) override
    {
        ui::contentcard::paintBackground (g, *this, { 12, 310, 336, 70 });
    }

    ui::Popover popover { u ("알림"), 180 };
    ui::Card card;
    ui::Modal modal { u ("방 설정"), 300 };
    ui::ModalFooter footer;
    ui::Button cancel { ui::ButtonVariant::secondary, u ("취소") }, ok { ui::ButtonVariant::primary, u ("저장") };
};

TEST (ControlsGalleryTest, Surfaces)
{
    DialogBoard board;
    ravu::test::expectMatchesPicture (ravu::test::snapshot (board), "ui/toolkit/references/surfaces");
}

TEST (ControlsGalleryTest, LevelsMetersAndWidgets)
{
    Board board (360, 200);
    ui::DbSlider fader (-60.0f, 6.0f), muted (-60.0f, 6.0f);
    fader.setValue (-12.0f, false);
    muted.setValue (0.0f, false);
    muted.setMuted (true);
    board.place (fader, { 12, 12, 200, 19 });
    board.place (muted, { 12, 36, 200, 19 });
    ui::PanKnob left, right;
    left.setValue (-60, false);
    right.setValue (100, false);
    board.place (left, { 224, 12, 24, 24 });
    board.place (right, { 256, 12, 24, 24 });

    ui::MeterBox mono (u ("레벨")), stereo (u ("레벨")), clipped (u ("레벨"));
    // The stereo source reads this array by reference, with channel numbers 0 and 1, so it must
    // last as long as the meter may ask for levels.
    float amplitudes[] = { 0.2f, 0.6f };
    mono.meter.setSource (1, [&] (int) { return 0.05f; });
    stereo.meter.setSource (2, [&] (int c) { return amplitudes[c]; });
    // An amplitude above 1.0 is over full scale, about +3.5 dB, and brings out the meter's look
    // for a signal that is too loud.
    clipped.meter.setSource (1, [&] (int) { return 1.5f; });
    // Moves the meters on by hand, so the levels in the picture do not depend on a running timer
    // or on real time.
    for (auto* box : { &mono, &stereo, &clipped })
        box->meter.advance (1000.0);
    clipped.meter.setMuted (false);
    board.place (mono, { 12, 64, 200, 19 });
    board.place (stereo, { 12, 88, 200, 19 });
    board.place (clipped, { 12, 112, 200, 19 });

    ui::PingBadge fine, warn, bad;
    fine.setPing (23);
    warn.setPing (80);
    // The level is set apart from the ping: the number 80 is not what makes this badge a warning
    // here.
    warn.level = 1;
    // No value stands for a ping that is not known, which must still draw a badge.
    bad.setPing (std::nullopt);
    bad.level = 2;
    board.place (fine, { 224, 64, 48, 19 });
    board.place (warn, { 224, 88, 48, 19 });
    board.place (bad, { 224, 112, 48, 19 });
    ui::Tag tag (u ("초보"));
    board.place (tag, { 280, 64, tag.preferredWidth(), 17 });
    ui::Text label (u ("아주 긴 이름은 줄임표로 끝나요"), 500, 13.0f, palette::ink);
    // 150 pixels are too few for this text, so the picture shows how a single line is shortened.
    board.place (label, { 12, 140, 150, 18 });
    ui::Text wrapped (u ("여러 줄로 감싸는 글 \U0001F3B9 입니다"), 400, 12.0f, palette::inkSecondary);
    wrapped.lineHeight = 16.0f;
    board.place (wrapped, { 170, 140, 110, 40 });
    ui::Tip tip;
    juce::Component anchor;
    // The anchor paints nothing itself. It is placed before the tip is shown because the tip takes
    // its position from it.
    board.place (anchor, { 300, 100, 40, 10 });
    tip.showTitled (board, anchor, u ("지연"), "23 ms", 0, 0);

    // Tracked digits are drawn by a free function, so this small component gives them a place on
    // the board.
    struct Clock : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (palette::ink);
            ui::drawTracked (g, ui::theme::font (600, 14.0f), "01:18:40", 0.0f, 0, getHeight());
        }
    } clock;
    board.place (clock, { 12, 164, 100, 24 });

    ravu::test::expectMatchesPicture (ravu::test::snapshot (board), "ui/toolkit/references/levels-meters-widgets");
}

} // namespace
