/*
 * Scans one pixel column of twelve open dialogs and checks the thickness, colour, number and place
 * of the separators it crosses. addSteps() queues the same round for each dialog: open it, wait
 * until it is still, scan it with modalLinesCheck(), close it with Escape and wait until its
 * closing picture is gone too. findOpenModal() supplies the dialog and its card for both the scan
 * and the waits, in the coordinates of the window that is photographed. The first eight cases run
 * outside a room, the next two inside one, and the last two on the home screen while the room is
 * minimised, so their order matters.
 */
#include "ui/selftest/ModalLinesTests.h"
#include "ui/selftest/StepColours.h"

#include "core/base/Text.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/ModalFooter.h"

#include <cmath>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
// A null component means that no dialog is open; the card is then empty.
struct OpenModal
{
    juce::Component* component = nullptr;
    juce::Rectangle<int> card; // in the top-level window's coordinates
};

// Walks depth first in child order and lets each later match replace the earlier one. JUCE paints
// later children above earlier ones, so the match that remains is the dialog on top. A hidden
// child is skipped with everything inside it.
void findLastModal (juce::Component& c, ModalBase*& last)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* m = dynamic_cast<ModalBase*> (child))
            last = m;
        findLastModal (*child, last);
    }
}

// The join failure dialog is looked for first and its whole component is the card; other dialogs
// give theirs through cardBounds().
OpenModal findOpenModal (AppRoot& r)
{
    auto* top = r.getTopLevelComponent();
    if (auto* fail = r.joinFailDialog(); fail != nullptr && fail->isVisible())
        return { fail, top->getLocalArea (fail, fail->getLocalBounds()) };
    ModalBase* last = nullptr;
    findLastModal (*top, last);
    if (last == nullptr)
        return {};
    return { last, top->getLocalArea (last, last->cardBounds()) };
}

// Searches hidden children too, so a closing picture counts until it is removed from the tree and
// not just until it stops showing.
bool holdsCloseGhost (juce::Component& c)
{
    for (auto* child : c.getChildren())
        if (child->getComponentID() == ModalBase::ghostId || holdsCloseGhost (*child))
            return true;
    return false;
}

// Near white counts as background, so a hairline in #EBEBEB, 235 in each channel, stands out as a
// line.
bool isBackground (juce::Colour c) { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; }

/** The picture's file: the name's lower-case ASCII letters and digits, its text hash, the scale. */
juce::String pictureName (const juce::String& name, float scale)
{
    juce::String kept;
    for (auto t = name.getCharPointer(); ! t.isEmpty(); ++t)
        if ((*t >= 'a' && *t <= 'z') || (*t >= '0' && *t <= '9'))
            kept << juce::String::charToString (*t);
    // A Korean name leaves nothing in kept, so the hash is what tells such files apart. It is
    // widened to 64 bits before std::abs because the smallest int has no positive counterpart. A
    // scale of 1.5 ends the name in "-1.50.png".
    return kept + juce::String (std::abs ((juce::int64) name.hashCode())) + "-" + juce::String (scale, 2) + ".png";
}

// Writes only when the variable names an absolute folder. A folder or file that cannot be opened
// just means no picture; the checks do not depend on it.
void writePicture (const juce::Image& image, const juce::Rectangle<int>& area, const juce::String& file)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("RAVU_MODALLINES_DIR", {});
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;
    const juce::File dir (folder);
    if (! dir.createDirectory())
        return;
    juce::FileOutputStream stream (dir.getChildFile (file));
    if (! stream.openedOk())
        return;
    // FileOutputStream opens an existing file at its end, so without these two calls a second run
    // would append its picture to the old one.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (image.getClippedImage (area), stream);
}
} // namespace

// Groups the column's pixels into runs that are not background and treats each run as one
// separator. expectedLines 0 accepts one or more; rightSide picks the column and the header height
// to expect.
void UiSelfTest::modalLinesCheck (const juce::String& name, bool rightSide, int expectedLines)
{
    auto* r = root();
    const auto open = r != nullptr ? findOpenModal (*r) : OpenModal();
    if (open.component == nullptr)
    {
        ++failed;
        print ("UITEST FAIL " + section + " · " + name + utf8 (": 창이 열리지 않음"));
        return;
    }
    auto* top = r->getTopLevelComponent();
    auto* p = top->getPeer();
    // Physical pixels per logical one: the window's platform scale times the app's global scale,
    // with 1 as the platform's part when there is no peer.
    const float l = (float) ((p != nullptr ? p->getPlatformScaleFactor() : 1.0) * juce::Desktop::getInstance().getGlobalScaleFactor());
    // At scale 1.5 a line must be 1 px thick, at 2 it must be 2. The small addition keeps a scale
    // such as 1.9999 from being rounded down to 1.
    const int s = std::max (1, (int) std::floor (l + 0.001f));
    const auto image = top->createComponentSnapshot (top->getLocalBounds(), true, l);
    const auto& card = open.card;

    // Six pixels from the left edge is clear of a title that starts 18 px in. With the card at x
    // 100 and scale 1.5 the column is 106 × 1.5 = 159.
    const float columnLogical = rightSide ? (float) card.getRight() - 12.0f : (float) card.getX() + 6.0f;
    const int column = juce::jlimit (0, std::max (0, image.getWidth() - 1), (int) std::floor (columnLogical * l));
    // Rows within 3 logical pixels of the card's top or bottom are left out, so its own edge is
    // not taken for a separator.
    const int firstRow = std::max (0, (int) std::ceil (((float) card.getY() + 3.0f) * l));
    const int endRow = std::min (image.getHeight(), (int) std::floor (((float) card.getBottom() - 3.0f) * l));

    juce::StringArray records;
    bool allThick = true, allLineColour = true;
    int firstTop = -1;
    juce::Array<int> tops; // each line's top, logical pixels under the card's top
    for (int y = firstRow; y < endRow; ++y)
    {
        const auto first = image.getPixelAt (column, y);
        if (isBackground (first))
            continue;
        const int start = y;
        // Moves y on to the run's last row, so the outer loop continues below this line and does
        // not count it twice.
        while (y + 1 < endRow && ! isBackground (image.getPixelAt (column, y + 1)))
            ++y;
        const int thickness = y - start + 1;
        allThick = allThick && thickness == s;
        allLineColour = allLineColour && first.withAlpha (1.0f) == stepcolour::hairline;
        // With scale 1.5 and the card at y 40, a run starting on row 132 gives 132 / 1.5 − 40 =
        // 48.
        tops.add (juce::roundToInt ((float) start / l) - card.getY());
        if (firstTop < 0)
            firstTop = tops.getLast();
        records.add (juce::String ((float) start / l - (float) card.getY(), 1) + ":" + juce::String (thickness) + "px#"
                     + first.withAlpha (1.0f).toDisplayString (false));
    }

    const auto area = (card.toFloat() * l).getSmallestIntegerContainer().expanded (4).getIntersection (image.getBounds());
    writePicture (image, area, pictureName (name, l));

    const auto lines = records.joinIntoString (" ");
    info ("modallines " + name + " scale " + juce::String (l) + " box " + juce::String (card.getX()) + " " + juce::String (card.getY()) + " "
          + juce::String (card.getWidth()) + " " + juce::String (card.getHeight()) + (rightSide ? " right" : " left")
          + " lines (y:thickness) " + lines);
    // The count must be tested as well, because allThick stays true when the scan finds nothing.
    const bool countOk = expectedLines > 0 ? records.size() == expectedLines : records.size() >= 1;
    check (allThick && countOk, name + utf8 (": 구분선 ") + (expectedLines > 0 ? juce::String (expectedLines) + utf8 ("개") : utf8 ("1개 이상"))
                                    + utf8 (", 각 물리 ") + juce::String (s) + "px (" + lines + ")");
    // A button footer, 57 px high at the card's bottom, draws its hairline along its top.
    if (auto* footer = UiSelfTest::findOfType<ModalFooter> (open.component); footer != nullptr && footer->isShowing())
    {
        // The footer's place and the painted line are checked together: on a card 300 px high the
        // footer must start at 243 and a scanned line must start there too.
        const int footerTop = top->getLocalArea (footer->getParentComponent(), footer->getBounds()).getY() - card.getY();
        check (footerTop == card.getHeight() - 57 && tops.contains (footerTop),
               name + utf8 (": 아래 버튼 줄 위 구분선 ") + juce::String (card.getHeight() - 57) + " (" + juce::String (footerTop) + " / " + lines + ")");
    }
    // The header's hairline: 48 px under a dialog's top, 56 under the settings' (scanned on the right).
    const int headerLine = rightSide ? 56 : 48;
    // firstTop is still -1 when no line was found, which fails here.
    check (allLineColour && firstTop == headerLine, name + utf8 (": 구분선 색 #EBEBEB, 머리줄 아래 선은 위에서 ") + juce::String (headerLine)
                                                       + " (" + lines + ")");
}

void ModalLinesTests::build (UiSelfTest& t) { std::make_shared<ModalLinesTests> (t)->addSteps(); }

void ModalLinesTests::addSteps()
{
    // expectedLines 0: one or more.
    auto addCase = [this] (const char* name, std::function<void()> open, bool rightSide, int expectedLines) {
        // The later steps run after this call has returned, so they capture the name and the other
        // arguments by value.
        const auto n = utf8 (name);
        step (std::move (open), 0);
        t.addModalOpenedWait (n + utf8 (" 열림"), [this] {
            auto* r = root();
            return r != nullptr ? findOpenModal (*r).component : nullptr;
        });
        step ([this, n, rightSide, expectedLines] { t.modalLinesCheck (n, rightSide, expectedLines); }, 0);
        // The join failure dialog is closed through the root's key handling; other dialogs receive
        // Escape themselves.
        step ([this] {
            auto* r = root();
            if (r == nullptr)
                return;
            if (r->joinFailDialog() != nullptr)
                r->handleKey (juce::KeyPress (juce::KeyPress::escapeKey));
            else if (auto* m = findOpenModal (*r).component)
                m->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }, 0);
        // The next case's picture must not hold this dialog's close animation.
        wait (n + utf8 (" 닫힘"), [this] {
            auto* r = root();
            return r != nullptr && findOpenModal (*r).component == nullptr && ! holdsCloseGhost (*r->getTopLevelComponent());
        }, 2000);
    };
    // Read when the case opens, not when the steps are queued. With no friends nothing is opened,
    // and the wait for the dialog shows it.
    auto firstFriend = [this]() -> std::optional<core::UserPublic> {
        const auto& friends = core.appStore().state().friends;
        if (friends.empty())
            return std::nullopt;
        return friends.front().user;
    };
    auto leave = [this] {
        t.leaveAnyRoom();
    };

    addSection (utf8 ("모달 구분선 1px"));
    t.addToastClosedWait();
    step (leave, 0);
    wait (utf8 ("홈 (방 밖)"), [this] {
        auto* h = home();
        return ! inRoom() && jam() == nullptr && h != nullptr && h->isShowing();
    }, 4000);
    addCase ("친구 추가", [this] { if (auto* h = home()) h->openAddFriendModal(); }, false, 0);
    addCase ("새 합주실", [this] { if (auto* h = home()) h->openCreateRoom(); }, false, 2);
    addCase ("코드로 입장", [this] { if (auto* h = home()) h->openJoinCodeModal(); }, false, 0);
    addCase ("방 필터", [this] { if (auto* h = home()) h->openFilterModal(); }, false, 2);
    addCase ("친구 프로필", [this, firstFriend] {
        if (auto f = firstFriend(); f && home() != nullptr)
            home()->showProfile (*f);
    }, false, 0);
    // Settings are scanned on the right, where the column may cross one line only: the header's.
    addCase ("설정 · 프로필", [this] { if (auto* r = root(); r != nullptr && r->onOpenSettings) r->onOpenSettings (1); }, true, 1);
    addCase ("설정 · 오디오", [this] { if (auto* r = root(); r != nullptr && r->onOpenSettings) r->onOpenSettings (2); }, true, 1);
    addCase ("입장 실패", [this] { if (auto* r = root()) r->showJoinFailure (0); }, false, 1);
    t.addEnterRoomSteps (false);
    addCase ("방 설정", [this] { if (auto* j = jam()) j->openRoomSettings(); }, false, 0);
    addCase ("친구 프로필 (방 안)", [this, firstFriend] {
        if (auto f = firstFriend(); f && jam() != nullptr)
            jam()->showProfileFor (*f);
    }, false, 0);
    // Brings the home screen back while the user stays in the room, which the two confirmation
    // cases below need.
    step ([this] { if (auto* r = root()) r->showHomeSection (1); }, 0);
    wait (utf8 ("최소화"), [this] {
        auto* r = root();
        return r != nullptr && inRoom() && r->isJamMinimised() && r->homeScreen().isShowing();
    }, 4000);
    addCase ("나가고 만들기 확인", [this] { if (auto* h = home()) h->openCreateRoom(); }, false, 2);
    addCase ("나가고 들어가기 확인", [this] {
        if (auto* h = home())
            h->confirmLeaveThen (false, "r_modallines_other", [] {});
    }, false, 2);
    step (leave, 0);
    wait (utf8 ("방에서 나옴"), [this] { return ! inRoom(); }, 4000);
}

} // namespace ravu::ui
