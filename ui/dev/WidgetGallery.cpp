/*
 * Shows the toolkit's widgets as one page of samples in fixed states: labelled rows, then two
 * cards, a popover and a modal below them. The constructor creates the row samples through own,
 * which holds them in samples and makes them children, and addRow records plain pointers to them
 * with a label and a height. resized turns these records into positions, with widths from
 * itemWidth, and rebuilds the label boxes that paint draws. Labels therefore appear once resized
 * has run.
 */
#include "ui/dev/WidgetGallery.h"

#include "core/base/Text.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Checkbox.h"
#include "ui/toolkit/Choice.h"
#include "ui/toolkit/CollapseButton.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Meter.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/PanKnob.h"
#include "ui/toolkit/Parts.h"
#include "ui/toolkit/PingBadge.h"
#include "ui/toolkit/Select.h"
#include "ui/toolkit/SurfaceShadow.h"
#include "ui/toolkit/Tag.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TextInput.h"
#include "ui/toolkit/Toggle.h"

#include <cmath>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
const juce::Colour ink (0xff1a1a1a), labelInk (0xffaaaaaa);

/** One icon of the toolkit's set, or a part's icon, drawn still. */
struct IconCell : juce::Component
{
    // A non-empty part id selects the part's icon and leaves the number unused; an empty one
    // selects the numbered icon.
    IconCell (int iconNumber, const juce::String& partId) : icon (iconNumber), part (partId)
    {
        // The cell is a picture, so clicks go past it to whatever lies behind.
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        if (part.isNotEmpty())
            parts::drawIcon (g, getLocalBounds().toFloat(), 20.0f, parts::indexOf (part), ink, true);
        else
            drawIcon (g, (Icon) icon, getLocalBounds().toFloat().reduced (6.0f), ink);
    }

    int icon;
    juce::String part;
};

/** A level that wanders around the base, for the sample meters. */
std::function<float (int)> sampleLevel (float baseDb)
{
    // Two sine waves of 3 and 5 dB move the level by at most 8 dB around the base, so -14 stays
    // between -22 and -6. The channel number shifts both waves, which keeps left and right from
    // moving together. The result is linear gain: -20 dB gives 0.1, and -100 dB or less gives 0.
    // baseDb is captured by value, as the function outlives this call.
    return [baseDb] (int c) {
        const double t = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        const double level = baseDb + 3.0 * std::sin (4.1 * t + 1.3 * c) + 5.0 * std::sin (1.7 * t + c);
        return level <= -100.0 ? 0.0f : (float) std::pow (10.0, level * 0.05);
    };
}

// Chooses a width by the widget's dynamic type, the first matching branch deciding. Widgets whose
// width depends on their text or cells are asked for it; the others get a fixed number. A type
// that matches no branch gets 120, so a new kind of sample that needs another width needs a branch
// here.
int itemWidth (juce::Component& c)
{
    if (auto* b = dynamic_cast<Button*> (&c))
        return b->preferredWidth();
    if (dynamic_cast<CollapseButton*> (&c) != nullptr)
        return 19;
    if (dynamic_cast<IconButton*> (&c) != nullptr)
        return 32;
    if (dynamic_cast<IconCell*> (&c) != nullptr)
        return 28;
    if (auto* o = dynamic_cast<OtpInput*> (&c))
        return o->preferredWidth();
    if (auto* ch = dynamic_cast<Choice*> (&c))
        return ch->preferredWidth();
    if (dynamic_cast<Checkbox*> (&c) != nullptr)
        return 16;
    if (dynamic_cast<Toggle*> (&c) != nullptr)
        return 26;
    if (dynamic_cast<PanKnob*> (&c) != nullptr)
        return 19;
    if (dynamic_cast<PingBadge*> (&c) != nullptr)
        return 48;
    if (auto* t = dynamic_cast<Tag*> (&c))
        return t->preferredWidth();
    if (dynamic_cast<Avatar*> (&c) != nullptr)
        return 41;
    if (auto* t = dynamic_cast<Text*> (&c))
        return t->preferredWidth();
    if (dynamic_cast<Meter*> (&c) != nullptr || dynamic_cast<DbSlider*> (&c) != nullptr)
        return 150;
    if (dynamic_cast<TextInput*> (&c) != nullptr)
        return 200;
    return 120;
}
} // namespace

// The reference is taken before the pointer is moved away. Growing the vector moves the pointers
// and not the widgets, so the reference returned here, and the plain pointers kept in rowList,
// stay valid as long as samples holds the widget.
template <typename T>
T& WidgetGallery::own (std::unique_ptr<T> sample)
{
    auto& ref = *sample;
    addAndMakeVisible (ref);
    samples.push_back (std::move (sample));
    return ref;
}

// The variant travels as an int and is cast back here. The object made is exactly a Button, which
// is what allows the static_cast in the constructor's helper b.
juce::Component* WidgetGallery::button (int variant, const juce::String& text)
{
    return &own (std::make_unique<Button> ((ButtonVariant) variant, text));
}

juce::Component* WidgetGallery::foldedCollapse()
{
    auto& c = own (std::make_unique<CollapseButton> (false));
    c.setExpanded (false);
    return &c;
}

// The row doesn't own its items; they must come from own so that they live as long as the gallery.
void WidgetGallery::addRow (const juce::String& label, std::vector<juce::Component*> items, int height)
{
    rowList.push_back ({ label, std::move (items), height });
}

WidgetGallery::WidgetGallery() : modal (utf8 ("방 설정"), 360), popover (utf8 ("입장 요청"), 340)
{
    // Children without a look of their own take it from their parent, so setting it here covers
    // the samples added below.
    setLookAndFeel (&lookAndFeel);
    // An opaque component must fill all of its area, which paint does with its white background.
    setOpaque (true);
    using V = ButtonVariant;
    auto b = [this] (V v, const char* text) { return static_cast<Button*> (button ((int) v, utf8 (text))); };

    {
        // Buttons that need a special state are made ahead of the row and named. Their place on
        // the page follows the list given to addRow, not the order in which they were created.
        auto* inert = b (V::primary, "입장");
        inert->setInert (true);
        auto* danger = b (V::danger, "방 닫기");
        danger->setConfirm (utf8 ("한 번 더 누르면 방을 닫아요"), false);
        addRow (utf8 ("버튼 32"), { b (V::primary, "방 만들기"), inert, b (V::secondary, "방 나가기"), b (V::ghost, "설정"), danger, b (V::text, "전송") }, 32);
    }
    {
        // The same small button appears in its plain, on, pending, inert and confirming states,
        // side by side for comparison.
        auto* mute = b (V::chip, "음소거");
        auto* unmute = b (V::chip, "음소거 해제");
        unmute->setOn (true);
        auto* cancel = b (V::chip, "취소");
        cancel->setPending (true);
        auto* full = b (V::chip, "가득 참");
        full->setInert (true);
        auto* accept = b (V::chipAccent, "수락");
        auto* remove = b (V::chipDanger, "친구 삭제");
        remove->setConfirm (utf8 ("한 번 더 누르면 삭제돼요"), false);
        auto* handOver = b (V::chip, "방장 넘기기");
        handOver->setConfirm (utf8 ("한 번 더 누르면 넘겨요"), true);
        addRow (utf8 ("작은 버튼 19"), { mute, unmute, cancel, full, accept, remove, handOver }, 19);
    }
    {
        auto* login = b (V::primaryLarge, "로그인");
        login->fixedWidth = 320;
        auto* next = b (V::primaryLarge, "다음");
        next->setInert (true);
        next->fixedWidth = 320;
        addRow (utf8 ("버튼 40"), { login, next }, 40);
    }
    {
        // Two folded buttons and an open one, so that both directions can be seen.
        std::vector<juce::Component*> items { foldedCollapse(), foldedCollapse() };
        auto& open = own (std::make_unique<CollapseButton> (false));
        open.setExpanded (true);
        items.push_back (&open);
        items.push_back (&own (std::make_unique<IconButton> (Icon::settings, IconButtonStyle::plain, 14.0f)));
        items.push_back (&own (std::make_unique<IconButton> (Icon::close, IconButtonStyle::plain, 14.0f)));
        auto& bell = own (std::make_unique<IconButton> (Icon::bell, IconButtonStyle::outlined, 16.0f));
        bell.setBadge (true);
        items.push_back (&bell);
        items.push_back (&own (std::make_unique<IconButton> (Icon::userPlus, IconButtonStyle::outlined, 16.0f)));
        // The numbers 0 to 10 are cast to Icon when the cell paints, so this range has to follow
        // the enum if it changes.
        for (int i = 0; i <= 10; ++i)
            items.push_back (&own (std::make_unique<IconCell> (i, juce::String())));
        // The number is 0 here because a cell with a part id doesn't use it.
        for (const char* part : { "vocal", "guitar", "bass", "drums", "keys", "other" })
            items.push_back (&own (std::make_unique<IconCell> (0, part)));
        addRow (utf8 ("아이콘"), items, 32);
    }
    {
        auto& mail = own (std::make_unique<TextInput> ("jiwoo.kim@example.com", false));
        auto& id = own (std::make_unique<TextInput> (utf8 ("아이디"), false));
        id.setText ("jiwoo", false);
        id.setError (true);
        auto& password = own (std::make_unique<TextInput> (utf8 ("비밀번호"), false));
        password.setPassword (true);
        password.setText ("qtmp864!", false);
        auto& select = own (std::make_unique<Select>());
        juce::StringArray ids, names;
        // The ids are the bare numbers "2" to "7" and the names add the Korean counter. The id
        // selected below must be one of them.
        for (int n = 2; n <= 7; ++n)
        {
            ids.add (juce::String (n));
            names.add (juce::String (n) + utf8 ("명"));
        }
        select.setOptions (ids, names);
        select.setSelectedId ("7", false);
        auto& checked = own (std::make_unique<Checkbox>());
        checked.setToggleState (true, juce::dontSendNotification);
        auto& unchecked = own (std::make_unique<Checkbox>());
        addRow (utf8 ("입력"), { &mail, &id, &password, &select, &checked, &unchecked }, 32);
    }
    {
        // The row is 52 high for the multi-line field; resized gives the code inputs their own
        // height and centres them.
        auto& about = own (std::make_unique<TextInput> (utf8 ("어떤 곡을, 어떤 분위기로 하는지 적어주세요"), true));
        auto& digits = own (std::make_unique<OtpInput> (0, 0));
        digits.setCode ("7306");
        auto& code = own (std::make_unique<OtpInput> (1, 1));
        code.setCode ("H5T8ZN");
        code.setError (true);
        auto& empty = own (std::make_unique<OtpInput> (0, 2));
        addRow (utf8 ("소개 · 6칸"), { &about, &digits, &code, &empty }, 52);
    }
    {
        auto& on = own (std::make_unique<Toggle>());
        on.setOn (true, false);
        auto& off = own (std::make_unique<Toggle>());
        // Ids and names belong together by position, so both lists need the same length and order.
        // The return type is written out because a lambda would otherwise deduce a value and try
        // to copy the widget.
        auto choice = [this] (int layout, bool multi, int width, juce::StringArray ids, juce::StringArray names) -> Choice& {
            auto& c = own (std::make_unique<Choice> (layout, multi, width));
            c.setOptions (ids, names);
            return c;
        };
        auto& channels = choice (0, false, 0, { "mono", "stereo" }, { utf8 ("모노"), utf8 ("스테레오") });
        channels.setSelectedId ("mono");
        auto& strength = choice (0, false, 0, { "off", "mid", "strong" }, { utf8 ("끔"), utf8 ("보통"), utf8 ("강하게") });
        strength.setSelectedId ("mid");
        auto& visibility = choice (1, false, 80, { "public", "private" }, { utf8 ("공개"), utf8 ("비공개") });
        visibility.setSelectedId ("public");
        auto& partsChoice = choice (1, true, 0, { "guitar", "bass", "drums", "keys", "vocal" },
                                    { utf8 ("기타"), utf8 ("베이스"), utf8 ("드럼"), utf8 ("키보드"), utf8 ("보컬") });
        // This choice was created with multi set to true and so receives a list of ids, where the
        // single ones take one id.
        partsChoice.setSelectedIds ({ "bass", "vocal" });
        addRow (utf8 ("토글 · 고르기"), { &on, &off, &channels, &strength, &visibility, &partsChoice }, 32);
    }
    {
        // The sliders cover three ranges, and each value lies inside its own: -2.5 in -60 to 6, 3
        // in -30 to 10, and 0.18 in 0 to 1.
        auto& volume = own (std::make_unique<DbSlider> (-60.0f, 6.0f));
        volume.setValue (-2.5f, false);
        auto& compact = own (std::make_unique<DbSlider> (-30.0f, 10.0f));
        compact.setValue (3.0f, false);
        auto& plain = own (std::make_unique<DbSlider> (0.0f, 1.0f, true));
        plain.setValue (0.18f, false);
        auto& left = own (std::make_unique<PanKnob>());
        left.setValue (-30, false);
        auto& right = own (std::make_unique<PanKnob>());
        right.setValue (40, false);
        addRow (utf8 ("슬라이더 · 패닝"), { &volume, &compact, &plain, &left, &right, b (V::chip, "초기화") }, 19);
    }
    {
        std::vector<juce::Component*> items;
        // One mono and two stereo meters at rising levels. The last one, around -2 dB, can reach
        // +6 dB and so also shows levels above full scale.
        for (const auto& [channels, base] : { std::pair (1, -14.0f), std::pair (2, -9.0f), std::pair (2, -2.0f) })
        {
            auto& meter = own (std::make_unique<Meter>());
            meter.setSource (channels, sampleLevel (base));
            items.push_back (&meter);
        }
        for (int ms : { 9, 26 })
        {
            auto& badge = own (std::make_unique<PingBadge>());
            badge.setPing (ms);
            items.push_back (&badge);
        }
        // This badge is given a text in place of a ping.
        auto& me = own (std::make_unique<PingBadge>());
        me.setText (utf8 ("나"));
        items.push_back (&me);
        items.push_back (&own (std::make_unique<Tag> (utf8 ("비공개"))));
        addRow (utf8 ("미터 · 핑 · 태그"), items, 19);
    }
    {
        std::vector<juce::Component*> items;
        // A local table type, so that size, ring, status and dimming of each avatar can be read in
        // one line below.
        struct AvatarSample
        {
            float size, ring;
            const char* part;
            int status;
            bool dim;
        };
        for (const auto& a : { AvatarSample { 41, 20, "guitar", 0, false }, AvatarSample { 41, 20, "drums", 0, true },
                               AvatarSample { 32, 16, "keys", 1, false }, AvatarSample { 32, 16, "vocal", 2, false },
                               AvatarSample { 32, 16, "bass", 3, true } })
        {
            auto& avatar = own (std::make_unique<Avatar> (a.size, a.ring));
            // The part serves as the tail of the user id, as in "u_gallery_bass", which gives each
            // sample a different id.
            avatar.setUserId (juce::String ("u_gallery_") + a.part);
            avatar.setStatus (a.status);
            avatar.setDim (a.dim);
            items.push_back (&avatar);
        }
        items.push_back (&own (std::make_unique<Text> (utf8 ("김지우 · 베이스"), 600, 14.0f, ink)));
        items.push_back (&own (std::make_unique<Text> (utf8 ("마지막 접속 3시간 전"), 400, 12.0f, labelInk)));
        addRow (utf8 ("아바타 · 글자"), items, 41);
    }

    modal.setContentHeight (120);
    popover.subtitle = "3";
    // One card is open and the other folded; resized gives them 120 and 48 in height to match.
    audioCard.setTitle (utf8 ("내 오디오"), true, false);
    audioCard.setExpanded (true);
    chatCard.setTitle (utf8 ("채팅"), true, false);
    chatCard.setExpanded (false);
    // These four are members of the gallery and so don't pass through own. Later children lie in
    // front of earlier ones, which puts the modal on top.
    for (auto* c : std::initializer_list<juce::Component*> { &audioCard, &chatCard, &popover, &modal })
        addAndMakeVisible (c);
}

WidgetGallery::~WidgetGallery()
{
    // The look is a member and is destroyed after this body but before the Component base, so the
    // pointer to it has to be cleared first.
    setLookAndFeel (nullptr);
}

void WidgetGallery::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (labelInk);
    g.setFont (theme::font (500, 12.0f));
    for (const auto& box : labels)
        g.drawText (box.text, box.bounds, juce::Justification::centredLeft, true);
}

void WidgetGallery::resized()
{
    // The boxes are rebuilt on every resize; without clearing, old labels would be drawn again at
    // each new size.
    labels.clear();
    int y = 18;
    for (const auto& row : rowList)
    {
        // A row is at least 19 high. With 18 between rows, the first row of 32 starts at 18 and
        // the next one at 68.
        const int rowHeight = juce::jmax (row.height, 19);
        labels.push_back ({ row.label, { 18, y, 120, rowHeight } });
        int x = 150;
        for (auto* item : row.items)
        {
            const int w = itemWidth (*item);
            auto* otp = dynamic_cast<OtpInput*> (item);
            // A code input keeps its own height and is centred in the row: at 40 high in a row of
            // 52 it would sit 6 lower than the row's top.
            const int h = otp != nullptr ? otp->preferredHeight() : row.height;
            item->setBounds (x, y + (rowHeight - h) / 2, w, h);
            x += w + 9;
        }
        y += rowHeight + 18;
    }
    // y now lies below the last row, so the cards and both overlays move down when a row is added.
    // The chat card starts 9 below the audio card, at 120 + 9.
    audioCard.setBounds (18, y, 360, 120);
    chatCard.setBounds (18, y + 129, 360, 48); // under the audio card, clear of the dialog sample's scrim
    const int m = SurfaceShadow::margin();
    popover.setContent (nullptr, 60);
    // The bounds grow by the shadow margin on all sides, so the shadow has room while the panel
    // itself keeps its place: 340 wide, ending 18 before the right edge. The 60 in the height is
    // the content height passed to setContent and must change with it.
    popover.setBounds (getWidth() - 358 - m, y - m, 340 + 2 * m, 104 + 60 + 2 * m);
    // The modal ends at width - 376, which leaves 18 to the popover's panel at width - 358.
    modal.setBounds (getWidth() - 776, y - 20, 400, 220);
}

} // namespace ravu::ui
