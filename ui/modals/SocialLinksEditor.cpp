/*
 * Edits a profile's social links as rows of platform and handle, and saves them without a separate
 * save button. Return, leaving the field, a new platform or a removed row leads to a save, which
 * gathers all the links, skips the request when nothing changed and sends the full list. The reply
 * comes back later and is matched to its row by id, since rows may have changed meanwhile. Links
 * with an unknown platform get no row but travel along with each save. Row heights depend on the
 * errors shown, so changes to a row's state are followed by a relayout.
 */
#include "ui/modals/SocialLinksEditor.h"

#include "core/base/Text.h"
#include "ui/modals/SocialLinkButton.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace social = core::social;

namespace
{
// The hint texts below spell this number out as 3, so they must change with it.
constexpr int maxLinks = 3;

using core::text::utf8;

// Order counts: the same links in another sequence are a change and get saved.
bool sameLinks (const std::vector<core::SocialLink>& a, const std::vector<core::SocialLink>& b) { return a == b; }

// Measures where the text lands when set on one line, unsqueezed and vertically centred in the
// area. The result is the text's own box, not the area.
juce::Rectangle<float> glyphBounds (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centredLeft, 1, 1.0f);
    return glyphs.getBoundingBox (0, -1, true);
}
} // namespace

// Row ----------------------------------------------------------------------------------------

SocialLinksEditor::Row::Row (int rowId, social::Platform p) : id (rowId), platform (p)
{
    juce::StringArray ids, labels;
    for (auto each : social::platforms())
    {
        ids.add (social::platformId (each));
        labels.add (social::platformName (each));
    }
    platformSelect.setOptions (ids, labels);
    platformSelect.setIconPainter ([] (juce::Graphics& g, const juce::String& id, juce::Rectangle<float> area)
    {
        if (auto known = social::platformFromId (id))
            drawPlatformLogoImage (g, (int) *known, area, area.getWidth());
    });
    platformSelect.popupMinWidthPx = 200;
    platformSelect.setTitle (utf8 ("플랫폼"));
    removeButton.setTitle (utf8 ("링크 삭제"));
    addAndMakeVisible (platformSelect);
    addAndMakeVisible (handleInput);
    addAndMakeVisible (removeButton);
}

SocialLinksEditor::Row::~Row()
{
    // The field gives its focus away while it goes; nothing of the editor may run then.
    handleInput.onChange = handleInput.onReturn = handleInput.onFocusLost = nullptr;
    platformSelect.onChange = nullptr;
}

// Changes everything that depends on the platform together. The transform captures p by value, so
// it has to be replaced on each change. Text already in the field is then reduced by the new
// platform's rules, which also covers the handle that addRow puts in beforehand.
void SocialLinksEditor::Row::setPlatform (social::Platform p)
{
    platform = p;
    platformSelect.setSelectedIdQuietly (social::platformId (p));
    handleInput.setPrefix (social::profilePrefix (p));
    handleInput.getEditor().setTitle (social::platformName (p) + utf8 (" 아이디"));
    handleInput.transform = [p] (const juce::String& text) { return social::handleFromInput (p, text); };
    const auto current = handleInput.getText();
    const auto reduced = social::handleFromInput (p, current);
    if (reduced != current)
        handleInput.setText (reduced, false);
}

// A server error wins until the row is edited. Locally, a bad character, a bad start or too much
// length shows at once, because more typing cannot cure it. A bad end or a short handle may just
// be unfinished, so it shows only after the row is committed.
std::optional<social::HandleError> SocialLinksEditor::Row::currentError() const
{
    if (serverError)
        return serverError;
    using Check = social::HandleCheck;
    const auto text = handleInput.getText();
    const auto check = social::checkHandle (platform, text);
    const bool whileTyping = check == Check::badCharacter || check == Check::badStart || check == Check::tooLong;
    const bool onceCommitted = committed && (check == Check::badEnd || check == Check::tooShort);
    if (! whileTyping && ! onceCommitted)
        return std::nullopt;
    return social::handleErrorFor (platform, text);
}

void SocialLinksEditor::Row::resized()
{
    const auto w = getWidth();
    platformSelect.setBounds (0, 0, 168, 32);
    // The field starts 9 px after the 168 px select and ends 9 px before the 24 px button. At a
    // width of 500 it spans 177 to 467 and the button starts at 476.
    handleInput.setBounds (177, 0, w - 210, 32);
    removeButton.setBounds (w - 24, 4, 24, 24);
}

// Editor -------------------------------------------------------------------------------------

SocialLinksEditor::SocialLinksEditor (core::RavuCore& c) : core (c)
{
    addButton.icon = (int) Icon::plus;
    addButton.iconSize = 10.0f;
    addButton.iconGap = 4.0f;
    addButton.onPress = [this] { addLink(); };
    addAndMakeVisible (addButton);
}

SocialLinksEditor::~SocialLinksEditor()
{
    // Ends the tokens held by saves on their way, so a late reply does not touch the destroyed
    // editor.
    liveness.end();
}

// Makes a last save with whatever the fields hold, even text not yet committed. The two callbacks
// go first, so nothing reaches the closing owner; onFailureAfterClosing stays, because save copies
// it into the reply handler.
void SocialLinksEditor::sendBeforeClosing()
{
    onHeightChanged = nullptr;
    onStatus = nullptr;
    save (nullptr);
}

juce::String SocialLinksEditor::socialHint() { return utf8 ("프로필에 최대 3개까지 보여요"); }

void SocialLinksEditor::setLinks (const std::vector<core::SocialLink>& links)
{
    rows.clear();
    otherLinks.clear();
    savedLinks.clear();
    for (size_t i = 0; i < links.size(); ++i)
    {
        const auto& link = links[i];
        if (auto known = social::platformFromId (link.platform))
        {
            // There is one row per platform at most. With links A, unknown X, A again, the first A
            // gets a row, X goes to otherLinks with index 1, and the second A is dropped from
            // savedLinks as well.
            const bool taken = std::any_of (rows.begin(), rows.end(), [&] (const auto& r) { return r->platform == *known; });
            if (linkCount() >= maxLinks || taken)
                continue;
            addRow (*known, link.handle);
            if (link.handle.isNotEmpty())
                savedLinks.push_back (link);
            continue;
        }
        otherLinks.push_back ({ (int) i, link.platform, link.handle });
        savedLinks.push_back (link);
    }
    refreshControls();
    relayout();
}

SocialLinksEditor::Row& SocialLinksEditor::addRow (social::Platform platform, const juce::String& handle)
{
    // Ids start at 1 and are not reused, which leaves 0 free to mean "no row".
    static int lastRowId = 0;
    auto row = std::make_unique<Row> (++lastRowId, platform);
    auto& r = *row;
    // Text and platform are set before the handlers below are attached, so filling a row cannot
    // start a save. The handlers may hold r by reference because the row lives on the heap and
    // does not move when the vector grows.
    r.handleInput.setText (handle, false);
    r.setPlatform (platform);

    r.handleInput.onChange = [this, &r]
    {
        // Editing withdraws the commit and the server's verdict, so an error about the old text
        // does not stay beside the new one.
        r.committed = false;
        r.serverError.reset();
        if (onStatus)
            onStatus ({}, false);
        relayout();
    };
    r.handleInput.onReturn = [this, &r]
    {
        // During composition, Return belongs to the input method and must not submit a
        // half-composed handle.
        if (r.handleInput.isImeComposing())
            return;
        r.committed = true;
        relayout();
        save (&r);
    };
    // Focus often leaves right after Return. The second save then finds its links already saved or
    // pending and sends nothing.
    r.handleInput.onFocusLost = [this, &r]
    {
        r.committed = true;
        relayout();
        save (&r);
    };
    r.platformSelect.onChange = [this, &r] (const juce::String& id)
    {
        const auto chosen = social::platformFromId (id);
        if (! chosen || *chosen == r.platform)
            return;
        r.setPlatform (*chosen);
        r.serverError.reset();
        // The platform just given up becomes selectable in the other rows, and the new one is
        // blocked there.
        refreshControls();
        relayout();
        r.committed = true;
        relayout();
        save (&r);
    };
    const auto rowId = r.id;
    r.removeButton.onClick = [this, rowId]
    {
        juce::Component::SafePointer<SocialLinksEditor> self (this);
        // Removal destroys the button whose click is still running, so it waits for the next
        // message. By then the editor may be gone, which the SafePointer catches, or the row,
        // which removeRow ignores when its id is not found.
        juce::MessageManager::callAsync ([self, rowId] { if (self != nullptr) self->removeRow (rowId); });
    };

    addAndMakeVisible (r);
    rows.push_back (std::move (row));
    return r;
}

void SocialLinksEditor::removeRow (int rowId)
{
    const auto found = std::find_if (rows.begin(), rows.end(), [rowId] (const auto& r) { return r->id == rowId; });
    if (found == rows.end())
        return;
    rows.erase (found);
    refreshControls();
    relayout();
    relayout();
    save (nullptr);
}

// Takes the first platform that no row uses, and does nothing at the limit or when all are taken.
// No save starts here; it waits until the new row is committed.
void SocialLinksEditor::addLink()
{
    if (linkCount() >= maxLinks)
        return;
    for (auto platform : social::platforms())
    {
        if (std::any_of (rows.begin(), rows.end(), [platform] (const auto& r) { return r->platform == platform; }))
            continue;
        auto& row = addRow (platform, {});
        if (onStatus)
            onStatus ({}, false);
        refreshControls();
        relayout();
        row.handleInput.grabFocus();
        return;
    }
}

void SocialLinksEditor::refreshControls()
{
    for (const auto& row : rows)
        for (auto platform : social::platforms())
        {
            // A row's own platform stays enabled. With rows on A and B, the first row has B
            // disabled and the second has A.
            const bool usedElsewhere = std::any_of (rows.begin(), rows.end(), [&] (const auto& other)
                                                    { return other.get() != row.get() && other->platform == platform; });
            row->platformSelect.setOptionDisabled (social::platformId (platform), usedElsewhere);
        }
    addButton.setInert (linkCount() >= maxLinks);
}

void SocialLinksEditor::relayout()
{
    // Called directly because setting unchanged bounds would not trigger it, while an error may
    // have come or gone at the same size. The owner is told only when the needed height differs
    // from the current one.
    resized();
    repaint();
    if (preferredHeight() != getHeight() && onHeightChanged)
        onHeightChanged();
}

// Yields the links to send and, for each, the id of its row. Ids stay valid as names when rows are
// removed before the reply; a link whose index matches no row gets 0. Yields nothing when the rows
// cannot be turned into a list.
std::optional<SocialLinksEditor::Collected> SocialLinksEditor::collectLinks() const
{
    std::vector<social::EditorRow> editorRows;
    for (const auto& row : rows)
        editorRows.push_back ({ row->platform, row->handleInput.getText() });
    std::vector<int> indices;
    auto links = social::collectEditorLinks (editorRows, otherLinks, &indices);
    if (! links)
        return std::nullopt;
    Collected collected { std::move (*links), {} };
    for (auto index : indices)
        collected.rowIds.push_back (index >= 0 && index < (int) rows.size() ? rows[(size_t) index]->id : 0);
    return collected;
}

void SocialLinksEditor::save (Row* row)
{
    const int targetId = row != nullptr ? row->id : 0;
    auto collected = collectLinks();
    if (! collected)
    {
        // Nothing is sent while the list is unusable. Committing the filled rows that fail the
        // check brings out their bad-end and too-short errors, even in rows the user has not left
        // yet.
        for (const auto& r : rows)
            if (r->handleInput.getText().isNotEmpty() && social::checkHandle (r->platform, r->handleInput.getText()) != social::HandleCheck::ok)
                r->committed = true;
        relayout();
        return;
    }

    auto* account = core.accountService();
    if (account == nullptr)
        return;
    const bool busy = account->socialSaveBusy();
    // savedLinks decides only while no save is running. If A is saved and B is on its way, going
    // back to A must still be sent, or B would remain.
    if (! busy && sameLinks (collected->links, savedLinks))
        return;
    if (busy && pendingLinks && sameLinks (*pendingLinks, collected->links))
        return;

    pendingLinks = collected->links;
    ++saveCount;
    juce::StringArray entries;
    for (const auto& link : collected->links)
        entries.add (link.platform + ":" + link.handle);
    lastSentSummary = entries.joinIntoString (",");

    const auto token = liveness.token();
    // The sent list and row ids are captured by value, because the rows may be edited before the
    // reply. The failure callback is copied at this moment, so it must be set before the save
    // starts.
    account->saveSocialLinks (collected->links, [this, token, targetId, sent = collected->links, rowIds = collected->rowIds,
                                                 afterClosing = onFailureAfterClosing] (core::Result<core::Me> result)
    {
        if (! token.alive())
        {
            // Gone with the save on its way: unsaid, the links would pass for saved.
            if (! result.ok() && afterClosing)
                afterClosing (errorText (result.error));
            return;
        }
        int target = targetId;
        const auto& field = result.error.field;
        if (! result.ok() && field.startsWith ("social_links["))
        {
            // For a field such as "social_links[2].handle" the text after the bracket is
            // "2].handle", which reads as 2 and selects rowIds[2]. An index out of range or an id
            // of 0 leaves the row that started the save as the target.
            const auto index = field.fromFirstOccurrenceOf ("[", false, false).getIntValue();
            if (index >= 0 && index < (int) rowIds.size() && rowIds[(size_t) index] != 0)
                target = rowIds[(size_t) index];
        }
        handleSaveResult (result, target, sent);
    });
}

SocialLinksEditor::Row* SocialLinksEditor::rowWithId (int rowId) const
{
    for (const auto& row : rows)
        if (row->id == rowId)
            return row.get();
    return nullptr;
}

// On failure savedLinks stays as it was, so the same links can be sent again. An invalid request
// is shown at a row, and other errors go to the status line.
void SocialLinksEditor::handleSaveResult (const core::Result<core::Me>& result, int targetRowId, const std::vector<core::SocialLink>& sent)
{
    using core::ErrorCode;
    if (result.ok())
    {
        // Takes the list that was sent, not the current fields, so edits made since then still
        // count as unsaved.
        savedLinks = sent;
        if (onStatus)
            onStatus (utf8 ("저장했어요 · ") + socialHint(), false);
        return;
    }
    const auto code = result.error.code;
    if (code == ErrorCode::invalidRequest)
    {
        auto* row = rowWithId (targetRowId);
        // The target may be 0 after a removal, or its row may be gone; the last row then carries
        // the error.
        if (row == nullptr && ! rows.empty())
            row = rows.back().get();
        if (row != nullptr)
            row->serverError = social::handleError (row->platform, row->handleInput.getText());
        relayout();
        return;
    }
    if (onStatus)
        onStatus (errorText (result.error), true);
}

// Must agree with the positions in resized. With an offset of 2, an error row followed by a plain
// one needs 19 + 62 + 40 = 121, and resized puts the 19 px button at 62 + 40 = 102.
int SocialLinksEditor::preferredHeight() const
{
    if (rows.empty())
        return 19;
    int height = 19;
    for (const auto& row : rows)
        height += (row->currentError() ? 56 - errorLineOffset() : 32) + 8;
    return height;
}

// The gap between the top of a 16 px line and the text centred in it. It is measured once from a
// sample message and kept for the process, so the font must be available at the first call.
int SocialLinksEditor::errorLineOffset()
{
    static const int offset = []
    {
        const auto first = social::platforms().front();
        const auto bounds = glyphBounds (theme::font (400, 12.0f), social::handleErrorText (social::HandleError::chars, first),
                                         { 0.0f, 0.0f, 1000.0f, 16.0f });
        return juce::roundToInt (bounds.getY());
    }();
    return offset;
}

// Moved up by the gap, so the text itself, not its line box, starts 8 px below the row. It begins
// at 177 to line up with the handle field.
juce::Rectangle<int> SocialLinksEditor::errorLineArea (const Row& row) const
{
    return { 177, row.getBottom() + 8 - errorLineOffset(), getWidth() - 177, 16 };
}

void SocialLinksEditor::resized()
{
    const int w = getWidth();
    int y = 0;
    for (const auto& row : rows)
    {
        row->setBounds (0, y, w, 32);
        const bool error = row->currentError().has_value();
        row->handleInput.setError (error);
        // The error line ends 24 px below the row, less the offset, and 8 px of spacing follow.
        y = error ? row->getBottom() + 24 - errorLineOffset() + 8 : y + 32 + 8;
    }
    addButton.setBounds (0, y, addButton.preferredWidth(), 19);
}

void SocialLinksEditor::paint (juce::Graphics& g)
{
    const auto small = theme::font (400, 12.0f);
    // The editor draws the messages because they lie below the rows' 32 px bounds, where a row
    // could not paint them.
    for (const auto& row : rows)
        if (auto error = row->currentError())
            theme::drawTextEllipsized (g, social::handleErrorText (*error, row->platform, row->handleInput.getText()), small,
                                       palette::danger, errorLineArea (*row).toFloat(), juce::Justification::centredLeft);
    if (linkCount() >= maxLinks)
        theme::drawTextEllipsized (g, utf8 ("최대 3개까지 추가할 수 있어요"), small, palette::inkTertiary, hintBounds().toFloat(),
                                   juce::Justification::centredLeft);
}

juce::Rectangle<int> SocialLinksEditor::hintBounds() const
{
    const int x = addButton.getRight() + 9;
    // The width stops at 0 when the button reaches past the editor's edge.
    return { x, addButton.getY(), juce::jmax (0, getWidth() - x), 19 };
}

// These accessors accept any index and answer null or false outside the rows.
Select* SocialLinksEditor::rowPlatformSelect (int i) const { return i >= 0 && i < rowCount() ? &rows[(size_t) i]->platformSelect : nullptr; }
TextInput* SocialLinksEditor::rowHandleInput (int i) const { return i >= 0 && i < rowCount() ? &rows[(size_t) i]->handleInput : nullptr; }
IconButton* SocialLinksEditor::rowRemoveButton (int i) const { return i >= 0 && i < rowCount() ? &rows[(size_t) i]->removeButton : nullptr; }
bool SocialLinksEditor::rowHasError (int i) const { return i >= 0 && i < rowCount() && rows[(size_t) i]->currentError().has_value(); }

// Gives the error's name, while rowMessage gives the text shown to the user.
juce::String SocialLinksEditor::rowErrorText (int i) const
{
    if (! rowHasError (i))
        return {};
    return social::handleErrorName (*rows[(size_t) i]->currentError());
}

juce::String SocialLinksEditor::rowMessage (int i) const
{
    if (! rowHasError (i))
        return {};
    const auto& row = *rows[(size_t) i];
    return social::handleErrorText (*row.currentError(), row.platform, row.handleInput.getText());
}

juce::Rectangle<float> SocialLinksEditor::rowErrorBounds (int i) const
{
    if (! rowHasError (i))
        return {};
    return glyphBounds (theme::font (400, 12.0f), rowMessage (i), errorLineArea (*rows[(size_t) i]).toFloat());
}

// Writes each row as platform|handle|disabled platforms. The last part is worked out from the
// other rows by the same rule as refreshControls, not read from the select.
juce::StringArray SocialLinksEditor::describeRows() const
{
    juce::StringArray out;
    for (const auto& row : rows)
    {
        juce::StringArray disabled;
        for (auto platform : social::platforms())
            if (std::any_of (rows.begin(), rows.end(), [&] (const auto& other) { return other.get() != row.get() && other->platform == platform; }))
                disabled.add (social::platformId (platform));
        out.add (social::platformId (row->platform) + "|" + row->handleInput.getText() + "|" + disabled.joinIntoString (","));
    }
    return out;
}

} // namespace ravu::ui
