#pragma once

#include "core/base/Liveness.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/AnswerRow.h"

namespace ravu::ui
{

/** The host's pending join requests for the current room, one row each with "거절" and "수락",
    and a hint line below. It follows the store's current room and requests by rebuilding its
    rows on the message after each change; the jam screen's popover holds it. Message thread only. */
class JoinRequestList : public juce::Component,
                        private core::AppStore::Listener
{
public:
    explicit JoinRequestList (core::RavuCore& core);
    ~JoinRequestList() override;

    std::function<void()> onLayoutChanged;
    std::function<void (const core::UserPublic&)> onOpenProfile;

    int preferredHeight() const;
    bool isRoomFull() const;

    class Row : public AnswerRow
    {
    public:
        Row (JoinRequestList& owner, const core::JoinRequest& request);

        const core::JoinRequest request;

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        JoinRequestList& owner;
    };

    const juce::OwnedArray<Row>& getRows() const { return rows; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void storeChanged (core::AppStore::Change change) override;
    void rebuild();

    core::RavuCore& core;
    juce::OwnedArray<Row> rows;
    core::Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (JoinRequestList)
};

} // namespace ravu::ui
