#pragma once

#include "core/app/AppStore.h"
#include "core/base/ApiError.h"
#include "core/base/Liveness.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/AnswerRow.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/TextInput.h"

#include <memory>
#include <vector>

namespace ravu::ui
{

/** The height of the text wrapped at the width, counted in whole lines of lineHeight. */
int wrappedLinesHeight (const juce::String& text, const juce::Font& font, int width, float lineHeight);

/** "친구 추가": the received friend requests with "거절" and "수락", and a friend request sent by
    id. An empty id never reaches the service; every answer is shown in the status line. Answers
    that arrive after the dialog closed do nothing. Message thread only. */
class AddFriendModal : public Modal,
                       public core::AppStore::Listener
{
public:
    explicit AddFriendModal (core::RavuCore& core);
    ~AddFriendModal() override;

    /** The typed id trimmed, without leading "@". */
    static juce::String normaliseId (const juce::String& typed);

    void send();
    void rebuildRequests();
    void refreshRequestButton();
    void relayout();
    void showStatus (const juce::String& text, bool isError);
    int contentHeight() const;

    class RequestRow : public AnswerRow
    {
    public:
        RequestRow (AddFriendModal& owner, const core::FriendRequest& request);

        const juce::String requestId;

        void paint (juce::Graphics& g) override;

    private:
        juce::String name, partText;
    };

    class Content : public juce::Component
    {
    public:
        explicit Content (AddFriendModal& owner) : owner (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        AddFriendModal& owner;
    };

    std::vector<std::unique_ptr<RequestRow>> requestRows;
    Text description { juce::String::fromUTF8 ("친구의 아이디를 입력하면 친구 요청을 보내요"), 400, 13.0f, juce::Colour() };
    TextInput idInput { juce::String::fromUTF8 ("친구 아이디 입력"), false };
    Text status { {}, 400, 12.0f, juce::Colour() };
    Button cancelButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("취소") };
    Button requestButton { ButtonVariant::primary, juce::String::fromUTF8 ("요청") };
    ModalFooter footer;

    void storeChanged (core::AppStore::Change change) override;

private:
    void requestFinished (const juce::String& id, core::Result<juce::String> result);
    void layoutContent();
    int listHeight() const;

    core::RavuCore& core;
    Content content { *this };
    core::Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (AddFriendModal)
};

} // namespace ravu::ui
