#include "ui/modals/AccountPages.h"

#include "core/base/IsoTime.h"
#include "core/model/DisplayName.h"
#include "core/model/ReviewItems.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/ProfileLauncher.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/modals/SettingsPages.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/DelayedCalls.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormTexts.h"
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/OtpInput.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/SanctionTexts.h"
#include "ui/toolkit/TextInput.h"
#include "ui/toolkit/TrackedDigits.h"

namespace ravu::ui
{
using namespace theme;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

using Row = SettingsModal::Row;
using Page = SettingsModal::Page;
using core::ErrorCode;

int64_t nowMs() { return juce::Time::currentTimeMillis(); }

/** A chip-sized button's place in its row: its preferred width by 19. */
void addButtonRow (Page& page, Row& row, Button& button)
{
    attachRow (page, row, &button, button.preferredWidth(), 19);
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Rectangle<int> area, int weight = 400,
               float size = 12.0f)
{
    drawTextEllipsized (g, text, font (weight, size), colour, area.toFloat(), juce::Justification::centredLeft);
}

/** The expandable box under an account row: its controls are its children; framed, it has a
    frame in the line colour, or in the danger line colour without the canvas fill. */
class AccountBox : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;
    std::function<void()> onResized;
    bool danger = false, framed = false;

    void paint (juce::Graphics& g) override
    {
        if (framed)
        {
            const auto r = getLocalBounds().toFloat();
            if (! danger)
            {
                g.setColour (palette::canvas);
                g.fillRoundedRectangle (r, 6.0f);
            }
            g.setColour (danger ? palette::dangerLine : palette::line);
            drawRoundedRectSnapped (g, *this, r, 6.0f);
        }
        if (onPaint)
            onPaint (g);
    }
    void resized() override
    {
        if (onResized)
            onResized();
    }
};

const core::Me* signedIn (core::RavuCore& core)
{
    const auto& me = core.appStore().state().me;
    return me.has_value() ? &*me : nullptr;
}

//==============================================================================
class AccountPage : public Page
{
public:
    AccountPage (SettingsModal& o, core::RavuCore& c);
    ~AccountPage() override
    {
        alive.end();
        closeReviewPopover();
    }

    void refresh() override;
    juce::Component* scrollTarget() override { return &recentRow; }
    bool isLoaded() override { return recent.state != 0; }

    // Recent members.
    class RecentList : public juce::Component, private juce::Timer
    {
    public:
        explicit RecentList (AccountPage& p) : page (p)
        {
            addChildComponent (retry);
            retry.onPress = [this] { page.loadRecentMembers(); };
        }

        int state = 0; // 0 loading, 1 failed, 2 loaded
        bool slow = false;
        std::vector<core::RecentMember> items;
        int64_t loadedAt = 0;
        int hovered = -1;
        AccountPage& page;
        Button retry { ButtonVariant::chip, utf8 ("다시 시도") };
        std::vector<std::unique_ptr<Button>> rateButtons;
        std::vector<int> buttonStates;
        juce::String openId;

        int heightFor() const { return state == 2 && ! items.empty() ? 54 * (int) items.size() : 19; }
        int rowAt (juce::Point<int> p) const
        {
            if (state != 2 || p.x < 0 || p.x >= getWidth() || p.y < 0)
                return -1;
            const int i = p.y / 54;
            return i < (int) items.size() ? i : -1;
        }

        void syncRows()
        {
            while (rateButtons.size() < items.size())
            {
                const int index = (int) rateButtons.size();
                auto button = std::make_unique<Button> (ButtonVariant::chip, utf8 ("평가하기"));
                button->onPress = [this, index] { page.toggleReviewPopover (index); };
                addChildComponent (*button);
                rateButtons.push_back (std::move (button));
            }
            buttonStates.assign (items.size(), 0);
            const auto now = nowMs();
            bool waiting = false;
            for (size_t j = 0; j < rateButtons.size(); ++j)
            {
                auto& button = *rateButtons[j];
                if (state == 2 && j < items.size() && items[j].myReview.has_value())
                {
                    const auto& review = *items[j].myReview;
                    buttonStates[j] = (int) core::review::buttonState (review, now);
                    button.setVisible (applyReviewButtonState (button, review, now, openId == items[j].user.id));
                    waiting = waiting || now < core::review::availableAt (review);
                }
                else
                    button.setVisible (false);
            }
            if (waiting)
                startTimer (1000);
            else
                stopTimer();
            resized();
            repaint();
        }

        void resized() override
        {
            retry.setBounds ((int) stringWidth (font (400, 13.0f), utf8 ("목록을 불러오지 못했어요")) + 9, 0,
                             retry.preferredWidth(), 19);
            retry.setVisible (state == 1);
            for (size_t i = 0; i < rateButtons.size(); ++i)
            {
                auto& b = *rateButtons[i];
                b.setBounds (getWidth() - b.preferredWidth() - 12, 54 * (int) i + 18, b.preferredWidth(), 19);
            }
        }

        void paint (juce::Graphics& g) override
        {
            const auto bounds = getLocalBounds();
            auto oneLine = [&] (const char* text, juce::Colour colour) { drawLine (g, utf8 (text), colour, bounds, 400, 13.0f); };
            if (state == 0)
            {
                if (slow)
                    oneLine ("불러오는 중…", palette::inkTertiary);
                return;
            }
            if (state == 1)
                return oneLine ("목록을 불러오지 못했어요", palette::inkSecondary);
            if (items.empty())
                return oneLine ("최근 24시간 동안 함께한 멤버가 없어요", palette::inkTertiary);

            const int w = getWidth();
            {
                juce::Graphics::ScopedSaveState save (g);
                juce::Path clip;
                clip.addRoundedRectangle (bounds.toFloat(), 6.0f);
                g.reduceClipRegion (clip);
                if (hovered >= 0)
                {
                    g.setColour (palette::rowHover);
                    g.fillRect (0, 54 * hovered, w, 54);
                }
            }
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, bounds.toFloat(), 6.0f);

            const auto small = font (400, 12.0f);
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto& item = items[i];
                const int t = 54 * (int) i;
                if (i > 0)
                {
                    g.setColour (palette::line);
                    drawHLine (g, *this, 1.0f, (float) t, (float) (w - 2));
                }
                Avatar::drawFor (g, { 12.0f, (float) t + 11.0f, 32.0f, 32.0f }, item.user.id, 1.0f, false);
                int a = w - 65;
                if (i < rateButtons.size() && rateButtons[i]->isVisible())
                    a -= rateButtons[i]->preferredWidth() + 9;
                drawLine (g, core::displayName (item.user), palette::ink, { 53, t + 9, a, 17 }, 600, 13.0f);

                const int y = t + 29;
                const auto ago = recentAgoText (item.lastTogetherAt, loadedAt);
                float x = 53.0f;
                if (item.room.title.isNotEmpty())
                {
                    const int w1 = juce::jmax (0, juce::jmin (a - (int) measureTracked (small, ago) - 13,
                                                              (int) stringWidth (small, item.room.title) + 1));
                    drawLine (g, item.room.title, palette::inkSecondary, { 53, y, w1, 16 });
                    g.setColour (palette::inkTertiary);
                    g.fillEllipse ((float) (w1 + 58), (float) (y + 7), 2.0f, 2.0f);
                    x = (float) (w1 + 65);
                }
                g.setColour (palette::inkSecondary);
                g.setFont (small);
                drawTracked (g, small, ago, x, y, 16);
            }
        }

        void mouseMove (const juce::MouseEvent& e) override
        {
            const int row = rowAt (e.getPosition());
            if (row != hovered)
            {
                hovered = row;
                repaint();
            }
            setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        }
        void mouseExit (const juce::MouseEvent&) override
        {
            if (hovered >= 0)
            {
                hovered = -1;
                repaint();
            }
        }
        void mouseUp (const juce::MouseEvent& e) override
        {
            const int row = rowAt (e.getPosition());
            if (e.mouseWasClicked() && row >= 0)
                page.openRecentProfile (items[(size_t) row].user);
        }

    private:
        void timerCallback() override
        {
            const auto now = nowMs();
            for (size_t i = 0; i < items.size() && i < buttonStates.size(); ++i)
                if (items[i].myReview.has_value() && (int) core::review::buttonState (*items[i].myReview, now) != buttonStates[i])
                    return syncRows();
        }
    };

    class SanctionList : public juce::Component
    {
    public:
        std::vector<core::SanctionItem> items;
        bool loaded = false;

        int rowHeight (const core::SanctionItem& item, int w) const
        {
            juce::TextLayout layout;
            layout.createLayout (sanctionLine (item, juce::Time::getCurrentTime()), (float) juce::jmax (1, w - sanctionTagWidth (item) - 132));
            return juce::jmax (19, (int) std::ceil (layout.getHeight())) + 18;
        }
        int heightFor (int w) const
        {
            if (items.empty())
                return 19;
            int h = 0;
            for (const auto& item : items)
                h += rowHeight (item, w);
            return h;
        }

        void paint (juce::Graphics& g) override
        {
            const int w = getWidth();
            if (items.empty())
            {
                if (loaded)
                    drawLine (g, utf8 ("최근 1년 동안 받은 제재가 없어요"), palette::inkTertiary, getLocalBounds(), 400, 13.0f);
                return;
            }
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);
            const auto now = juce::Time::getCurrentTime();
            int t = 0;
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto& item = items[i];
                const int rh = rowHeight (item, w);
                if (i > 0)
                {
                    g.setColour (palette::line);
                    drawHLine (g, *this, 1.0f, (float) t, (float) (w - 2));
                }
                const auto created = juce::Time (core::parseIsoTime (item.createdAt));
                const auto date = juce::String (created.getYear()) + ". " + juce::String (created.getMonth() + 1) + ". "
                                  + juce::String (created.getDayOfMonth()) + ".";
                g.setColour (palette::inkSecondary);
                g.setFont (font (400, 12.0f));
                g.drawText (date, 12, t + 9, 84, 19, juce::Justification::centredLeft, false);

                const int tag = sanctionTagWidth (item);
                const bool suspension = item.kind != "warning" && item.kind != "photo_removal";
                const juce::Rectangle<float> box (108.0f, (float) t + 10.5f, (float) tag, 16.0f);
                g.setColour (suspension ? palette::surface : palette::fill);
                g.fillRoundedRectangle (box, 3.0f);
                if (suspension)
                {
                    g.setColour (palette::dangerLine);
                    g.drawRoundedRectangle ({ 108.5f, (float) t + 11.0f, (float) juce::jmax (0, tag - 1), 15.0f }, 3.0f, 1.0f);
                }
                g.setColour (suspension ? palette::danger : palette::inkSecondary);
                g.setFont (font (500, 11.0f));
                g.drawText (sanctionKindLabel (item), box, juce::Justification::centred, false);

                const int lw = juce::jmax (1, w - tag - 132);
                juce::TextLayout layout;
                layout.createLayout (sanctionLine (item, now), (float) lw);
                layout.draw (g, juce::Rectangle<int> (tag + 120, t + 9, lw, rh - 18).toFloat());
                t += rh;
            }
        }
    };

    class IdBox : public juce::Component
    {
    public:
        explicit IdBox (AccountPage& p) : page (p)
        {
            addAndMakeVisible (copy);
            copy.onPress = [this] {
                juce::SystemClipboard::copyTextToClipboard (page.idText());
                copy.showTemporaryText (utf8 ("복사됨"), 2000);
            };
            copy.onLabelChange = [this] {
                resized();
                repaint();
            };
        }
        void paint (juce::Graphics& g) override
        {
            const int right = copy.getX() - 9;
            drawTextEllipsized (g, page.idText(), font (600, 13.0f), palette::ink,
                                juce::Rectangle<int> (0, 0, juce::jmax (0, right), getHeight()).toFloat(),
                                juce::Justification::centredRight);
        }
        void resized() override
        {
            const int pw = copy.preferredWidth();
            copy.setBounds (getWidth() - pw, (getHeight() - 19) / 2, pw, 19);
        }

        AccountPage& page;
        Button copy { ButtonVariant::chip, utf8 ("복사") };
    };

    juce::String idText() const
    {
        const auto* me = signedIn (core);
        return "@" + (me != nullptr ? me->username : juce::String());
    }

    void loadRecentMembers();
    void recentLoaded (core::Result<std::vector<core::RecentMember>> result);
    void openRecentProfile (const core::UserPublic& user);
    void toggleReviewPopover (int index);
    void closeReviewPopover();
    void positionReviewPopover();
    void reviewDone (const juce::String& userId, core::Result<core::ReviewState> result);

    juce::String accountErrors();
    juce::StringArray describeRecent() const;
    juce::String codeLine() const
    {
        if (resendError.isNotEmpty())
            return resendError;
        return wrongCode ? utf8 ("코드가 맞지 않아요. 다시 확인해 주세요") : juce::String();
    }

    core::RavuCore& core;
    core::Liveness alive;
    DelayedCalls delayed;
    int recentGeneration = 0;

    // E-mail flow.
    int emailStage = 0;
    juce::String emailError, pendingAddress, resendError;
    bool wrongCode = false, emailBusy = false;
    int64_t codeSentAt = 0;
    // Password flow.
    bool passwordOpen = false, passwordChanged = false;
    juce::String passwordError;
    // Deletion flow.
    int deleteStage = 0;
    juce::String deleteError;

    Row idRow { utf8 ("아이디"), utf8 ("친구가 나를 추가할 때 이 아이디를 입력해요") };
    Row emailRow { utf8 ("이메일"), {} };
    Row passwordRow { utf8 ("비밀번호"), utf8 ("바꾸면 다른 기기에서는 로그아웃돼요") };
    Row recentRow { utf8 ("최근 함께한 멤버"),
                    utf8 ("최근 24시간 동안 같은 방에 있었던 멤버예요. 24시간이 지나면 목록에서 빠져요") };
    Row sanctionRow { utf8 ("제재 기록"), utf8 ("최근 1년 동안 받은 경고·정지·사진 지움이에요") };
    Row logoutRow { utf8 ("로그아웃"), utf8 ("이 기기에서 로그아웃해요") };
    Row deleteRow { utf8 ("회원 탈퇴"), utf8 ("신청하고 30일이 지나면 계정과 친구, 차단 목록, 설정이 모두 지워져요. "
                                               "30일 안에 다시 로그인하면 탈퇴가 취소돼요") };

    IdBox idBox { *this };
    Button emailChange { ButtonVariant::chip, utf8 ("변경") };
    Button passwordChange { ButtonVariant::chip, utf8 ("변경") };
    Button logoutButton { ButtonVariant::chip, utf8 ("로그아웃") };
    Button deleteButton { ButtonVariant::chipDanger, utf8 ("탈퇴") };

    AccountBox emailBox;
    TextInput newEmail { utf8 ("새 이메일"), false };
    TextInput emailPassword { utf8 ("지금 비밀번호"), false };
    Button emailCancel { ButtonVariant::chip, utf8 ("취소") };
    Button sendCode { ButtonVariant::chipAccent, utf8 ("인증 코드 받기") };
    OtpInput code { 1, 2 };
    Button codeCancel { ButtonVariant::chip, utf8 ("취소") };
    Button confirm { ButtonVariant::chipAccent, utf8 ("확인") };
    Button resend { ButtonVariant::linkUnderline, utf8 ("코드 다시 받기") };

    AccountBox passwordBox;
    TextInput currentPassword { utf8 ("현재 비밀번호"), false };
    TextInput newPassword { utf8 ("영문·숫자·특수문자 포함 8자 이상"), false };
    TextInput repeatPassword { utf8 ("새 비밀번호 확인"), false };
    Button passwordCancel { ButtonVariant::chip, utf8 ("취소") };
    Button passwordSave { ButtonVariant::chipAccent, utf8 ("저장") };

    AccountBox deleteBox;
    Button deleteCancel { ButtonVariant::chip, utf8 ("취소") };
    Button deleteContinue { ButtonVariant::chipDanger, utf8 ("계속") };
    TextInput deleteName { {}, false };
    Button deleteConfirm { ButtonVariant::chipDanger, utf8 ("탈퇴하기") };

    RecentList recent { *this };
    SanctionList sanctions;
    std::unique_ptr<ReviewLayer> reviewLayer;
    ReviewPickPopover* picker = nullptr;

private:
    core::AccountService* account() { return core.accountService(); }
    int remainingWait() const { return 30 - (int) ((nowMs() - codeSentAt) / 1000); }

    void syncEmailBox();
    void layoutEmailBox();
    void paintEmailBox (juce::Graphics& g);
    void sendEmailCode();
    void emailChangeDone (core::Result<core::Done> result);
    void verifyCode();
    void verifyDone (core::Result<core::Me> result);
    void resendCode();

    void syncPasswordBox();
    void savePassword();
    bool passwordChecks();
    void passwordDone (core::Result<core::Done> result);

    void setDeleteStage (int stage);
    bool deletionConfirmed() const;
    int deleteBodyHeight (int w) const;
    juce::String deleteBody() const;
    void paintDeleteBox (juce::Graphics& g);
    void layoutDeleteBox();
};

AccountPage::AccountPage (SettingsModal& o, core::RavuCore& c) : Page (o), core (c)
{
    attachRow (*this, idRow, &idBox, 200, 19);
    addButtonRow (*this, emailRow, emailChange);
    addButtonRow (*this, passwordRow, passwordChange);
    attachRow (*this, recentRow, nullptr, 0, 19);
    attachRow (*this, sanctionRow, nullptr, 0, 19);
    addButtonRow (*this, logoutRow, logoutButton);
    addButtonRow (*this, deleteRow, deleteButton);

    // E-mail.
    emailPassword.setPassword (true);
    for (auto* child : std::initializer_list<juce::Component*> { &newEmail, &emailPassword, &emailCancel, &sendCode, &code,
                                                                 &codeCancel, &confirm, &resend })
        emailBox.addChildComponent (child);
    emailBox.onResized = [this] { layoutEmailBox(); };
    emailBox.onPaint = [this] (juce::Graphics& g) { paintEmailBox (g); };
    emailRow.setSub (emailBox, [this] (int) {
        if (emailStage == 1)
            return emailError.isNotEmpty() ? 97 : 73;
        if (emailStage == 2)
            return codeLine().isNotEmpty() ? 166 : 141;
        return 0;
    });
    emailChange.onPress = [this] {
        emailStage = 1;
        newEmail.setText ({}, false);
        emailPassword.setText ({}, false);
        emailError = {};
        syncEmailBox();
        newEmail.grabFocus();
    };
    newEmail.onReturn = [this] { emailPassword.grabFocus(); };
    emailPassword.onReturn = [this] { sendEmailCode(); };
    sendCode.onPress = [this] { sendEmailCode(); };
    for (auto* input : { &newEmail, &emailPassword })
        input->onChange = [this] {
            emailError = {};
            emailBox.repaint();
        };
    for (auto* cancel : { &emailCancel, &codeCancel })
        cancel->onPress = [this] {
            emailStage = 0;
            emailError = {};
            emailPassword.setText ({}, false);
            if (auto* service = account())
                service->forgetEmailChange();
            syncEmailBox();
        };
    code.onChange = [this] {
        wrongCode = false;
        resendError = {};
        code.setError (false);
        confirm.setInert (! code.isComplete());
        emailBox.repaint();
    };
    code.onSubmit = [this] { verifyCode(); };
    confirm.onPress = [this] { verifyCode(); };
    resend.onPress = [this] { resendCode(); };

    // Password.
    for (auto* input : { &currentPassword, &newPassword, &repeatPassword })
    {
        input->setPassword (true);
        passwordBox.addAndMakeVisible (*input);
    }
    passwordBox.addAndMakeVisible (passwordCancel);
    passwordBox.addAndMakeVisible (passwordSave);
    passwordBox.onResized = [this] {
        const int w = passwordBox.getWidth();
        currentPassword.setBounds (0, 0, w, 32);
        newPassword.setBounds (0, 41, w, 32);
        repeatPassword.setBounds (0, 82, w, 32);
        layoutButtonRow ({ &passwordCancel, &passwordSave }, { 0, passwordError.isNotEmpty() ? 150 : 123, w, 19 }, 9);
    };
    passwordBox.onPaint = [this] (juce::Graphics& g) {
        if (passwordError.isNotEmpty())
            drawLine (g, passwordError, palette::danger, { 0, 123, passwordBox.getWidth(), 18 });
    };
    passwordRow.setSub (passwordBox, [this] (int) { return passwordError.isNotEmpty() ? 169 : 142; });
    passwordChange.onPress = [this] {
        passwordOpen = true;
        passwordError = {};
        for (auto* input : { &currentPassword, &newPassword, &repeatPassword })
            input->setText ({}, false);
        syncPasswordBox();
        currentPassword.grabFocus();
    };
    passwordCancel.onPress = [this] {
        passwordOpen = false;
        passwordError = {};
        syncPasswordBox();
    };
    passwordSave.onPress = [this] { savePassword(); };

    // Recent members and sanctions.
    recentRow.setSub (recent, [this] (int) { return recent.heightFor(); });
    recent.setVisible (true);
    sanctionRow.setSub (sanctions, [this] (int w) { return sanctions.heightFor (w); });
    sanctions.setVisible (true);

    logoutButton.onPress = [this] {
        if (auto* service = account())
            service->logout();
    };

    // Deletion.
    deleteBox.danger = true;
    deleteBox.framed = true;
    for (auto* child : std::initializer_list<juce::Component*> { &deleteCancel, &deleteContinue, &deleteName, &deleteConfirm })
        deleteBox.addChildComponent (child);
    deleteBox.onPaint = [this] (juce::Graphics& g) { paintDeleteBox (g); };
    deleteBox.onResized = [this] { layoutDeleteBox(); };
    deleteRow.setSub (deleteBox, [this] (int w) {
        if (deleteStage == 1)
            return deleteBodyHeight (w) + 78;
        if (deleteStage == 2)
            return deleteError.isNotEmpty() ? 162 : 137;
        return 0;
    });
    deleteButton.onPress = [this] { setDeleteStage (1); };
    deleteContinue.onPress = [this] {
        deleteName.setText ({}, false);
        setDeleteStage (2);
        deleteName.grabFocus();
    };
    deleteCancel.onPress = [this] {
        deleteName.setText ({}, false);
        setDeleteStage (0);
    };
    deleteName.onChange = [this] { deleteConfirm.setInert (! deletionConfirmed()); };
    deleteConfirm.onPress = [this] {
        if (! deletionConfirmed())
            return;
        if (auto* service = account())
            service->deleteAccount (core::whileAlive<core::Done> (alive, [this] (core::Result<core::Done> r) {
                if (r.ok)
                    return;
                deleteError = errorText (r.error);
                owner.layoutPage();
                deleteBox.repaint();
            }));
    };

    syncEmailBox();
    syncPasswordBox();
    setDeleteStage (0);
    loadRecentMembers();
    if (auto* service = account())
        service->loadSanctions (core::whileAlive<std::vector<core::SanctionItem>> (
            alive, [this] (core::Result<std::vector<core::SanctionItem>> r) {
                sanctions.loaded = true;
                sanctions.items.clear();
                if (r.ok)
                    for (auto& item : *r.value)
                        if (item.status != "voided")
                            sanctions.items.push_back (item);
                sanctions.repaint();
                owner.layoutPage();
            }));
    owner.layoutPage();
}

void AccountPage::refresh()
{
    if (emailStage == 2)
    {
        layoutEmailBox();
        emailBox.repaint();
    }
    if (const auto* me = signedIn (core); me != nullptr && emailStage == 0 && me->email != emailRow.value)
    {
        emailRow.value = me->email;
        emailRow.repaint();
    }
    idBox.repaint();
}

//==============================================================================
void AccountPage::syncEmailBox()
{
    const auto* me = signedIn (core);
    emailRow.value = me != nullptr ? me->email : juce::String();
    emailChange.setVisible (emailStage == 0);
    emailBox.setVisible (emailStage != 0);
    emailBox.framed = emailStage == 2;
    for (auto* c : std::initializer_list<juce::Component*> { &newEmail, &emailPassword, &emailCancel, &sendCode })
        c->setVisible (emailStage == 1);
    for (auto* c : std::initializer_list<juce::Component*> { &code, &codeCancel, &confirm })
        c->setVisible (emailStage == 2);
    confirm.setInert (! code.isComplete());
    sendCode.setButtonText (emailBusy ? utf8 ("보내는 중…") : utf8 ("인증 코드 받기"));
    confirm.setButtonText (emailBusy ? utf8 ("확인 중…") : utf8 ("확인"));
    owner.layoutPage();
    layoutEmailBox();
    emailBox.repaint();
}

void AccountPage::layoutEmailBox()
{
    const int w = emailBox.getWidth();
    if (emailStage == 1)
    {
        newEmail.setBounds (0, 0, w, 32);
        emailPassword.setBounds (0, 41, w - sendCode.preferredWidth() - emailCancel.preferredWidth() - 18, 32);
        layoutButtonRow ({ &emailCancel, &sendCode }, { 0, 41, w, 32 }, 9);
    }
    else if (emailStage == 2)
    {
        code.setBounds (12, 57, code.preferredWidth(), code.preferredHeight());
        const bool line = codeLine().isNotEmpty();
        resend.setVisible (remainingWait() <= 0);
        resend.setBounds (12, line ? 136 : 111, resend.preferredWidth(), 17);
        layoutButtonRow ({ &codeCancel, &confirm }, { 12, line ? 135 : 110, w - 24, 19 }, 9);
    }
    else
        resend.setVisible (false);
}

void AccountPage::paintEmailBox (juce::Graphics& g)
{
    const int w = emailBox.getWidth();
    if (emailStage == 1 && emailError.isNotEmpty())
        drawLine (g, emailError, palette::danger, { 0, 79, w, 18 });
    if (emailStage != 2)
        return;
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (6.0f);
    s.append (pendingAddress, font (600, 12.0f), palette::ink);
    s.append (utf8 ("(으)로 보낸 6자리 코드를 입력하세요. 확인하면 이메일이 바뀌어요"), font (400, 12.0f), palette::inkSecondary);
    juce::TextLayout layout;
    layout.createLayout (s, (float) (w - 24));
    layout.draw (g, juce::Rectangle<int> (12, 12, w - 24, 36).toFloat());
    int line = 101;
    if (const auto text = codeLine(); text.isNotEmpty())
    {
        drawLine (g, text, palette::danger, { 12, 110, w - 24, 16 });
        line = 126;
    }
    if (const int r = remainingWait(); r > 0)
    {
        g.setColour (palette::inkSecondary);
        g.setFont (font (400, 12.0f));
        g.drawText (juce::String (r) + utf8 ("초 뒤 다시 받을 수 있어요"), 12, line + 9, w / 2, 19, juce::Justification::centredLeft,
                    false);
    }
}

void AccountPage::sendEmailCode()
{
    const auto address = newEmail.getText().trim();
    if (const auto verdict = core::rules::checkEmail (address); verdict != core::rules::Verdict::ok)
    {
        emailError = emailRuleText (verdict);
        if (emailError.isEmpty())
            emailError = utf8 ("이메일을 입력해 주세요");
        return syncEmailBox();
    }
    if (emailPassword.getText().isEmpty())
    {
        emailError = utf8 ("지금 비밀번호를 입력해 주세요");
        syncEmailBox();
        emailPassword.grabFocus();
        return;
    }
    if (emailBusy || account() == nullptr)
        return;
    emailBusy = true;
    syncEmailBox();
    account()->changeEmail (address, emailPassword.getText(),
                            core::whileAlive<core::Done> (alive, [this, address] (core::Result<core::Done> r) {
                                pendingAddress = address;
                                emailChangeDone (std::move (r));
                            }));
}

void AccountPage::emailChangeDone (core::Result<core::Done> r)
{
    emailBusy = false;
    if (r.ok)
    {
        emailStage = 2;
        emailError = {};
        codeSentAt = nowMs();
        code.clear();
        wrongCode = false;
        resendError = {};
        code.setError (false);
        emailPassword.setText ({}, false);
        syncEmailBox();
        code.focusFirst();
        return;
    }
    if (r.error.code == ErrorCode::emailTaken)
        emailError = utf8 ("이미 가입된 이메일이에요");
    else if (r.error.code == ErrorCode::invalidCredentials)
        emailError = utf8 ("비밀번호가 맞지 않아요");
    else
        emailError = errorText (r.error);
    syncEmailBox();
}

void AccountPage::verifyCode()
{
    if (! code.isComplete() || emailBusy || account() == nullptr)
        return;
    emailBusy = true;
    syncEmailBox();
    account()->verifyNewEmail (code.getCode(), core::whileAlive<core::Me> (alive, [this] (core::Result<core::Me> r) {
                                   verifyDone (std::move (r));
                               }));
}

void AccountPage::verifyDone (core::Result<core::Me> r)
{
    emailBusy = false;
    if (r.ok)
        emailStage = 0;
    else
    {
        wrongCode = true;
        resendError = {};
        code.setError (true);
    }
    syncEmailBox();
}

void AccountPage::resendCode()
{
    if (remainingWait() > 0 || account() == nullptr)
        return;
    codeSentAt = nowMs();
    resendError = {};
    // A refused resend says so in the box and may be tried again at once: otherwise the user
    // would wait for a code that never comes.
    account()->resendEmailChange (core::whileAlive<core::Done> (alive, [this] (core::Result<core::Done> r) {
        if (r.ok || emailStage != 2)
            return;
        resendError = errorText (r.error);
        codeSentAt = 0;
        syncEmailBox();
    }));
    owner.layoutPage();
    layoutEmailBox();
    emailBox.repaint();
}

//==============================================================================
void AccountPage::syncPasswordBox()
{
    passwordRow.value = passwordChanged ? utf8 ("비밀번호를 바꿨어요") : utf8 ("바꾸면 다른 기기에서는 로그아웃돼요");
    passwordChange.setVisible (! passwordOpen);
    passwordBox.setVisible (passwordOpen);
    owner.layoutPage();
    passwordBox.resized();
    passwordBox.repaint();
}

bool AccountPage::passwordChecks()
{
    if (currentPassword.getText().isEmpty())
        passwordError = utf8 ("현재 비밀번호를 입력해 주세요");
    else if (const auto verdict = core::rules::checkPassword (newPassword.getText()); verdict != core::rules::Verdict::ok)
        passwordError = passwordRuleText (verdict);
    else if (repeatPassword.getText() != newPassword.getText())
        passwordError = utf8 ("새 비밀번호가 서로 달라요");
    else
        return true;
    return false;
}

void AccountPage::savePassword()
{
    if (! passwordChecks())
        return syncPasswordBox();
    if (auto* service = account())
        service->changePassword (currentPassword.getText(), newPassword.getText(),
                                 core::whileAlive<core::Done> (alive, [this] (core::Result<core::Done> r) {
                                     passwordDone (std::move (r));
                                 }));
}

void AccountPage::passwordDone (core::Result<core::Done> r)
{
    if (r.ok)
    {
        passwordOpen = false;
        passwordChanged = true;
        passwordError = {};
    }
    else
        passwordError = r.error.code == ErrorCode::invalidCredentials ? utf8 ("현재 비밀번호가 맞지 않아요") : errorText (r.error);
    syncPasswordBox();
}

juce::String AccountPage::accountErrors()
{
    const auto address = newEmail.getText().trim();
    juce::String email;
    if (const auto verdict = core::rules::checkEmail (address); verdict != core::rules::Verdict::ok)
    {
        email = emailRuleText (verdict);
        if (email.isEmpty())
            email = utf8 ("이메일을 입력해 주세요");
    }
    const auto keep = passwordError;
    const auto password = passwordChecks() ? juce::String() : passwordError;
    passwordError = keep;
    return email + "|" + password;
}

//==============================================================================
void AccountPage::setDeleteStage (int stage)
{
    deleteStage = stage;
    deleteButton.setVisible (stage == 0);
    deleteBox.setVisible (stage != 0);
    deleteCancel.setVisible (stage != 0);
    deleteContinue.setVisible (stage == 1);
    deleteName.setVisible (stage == 2);
    deleteConfirm.setVisible (stage == 2);
    deleteConfirm.setInert (! deletionConfirmed());
    deleteName.setPlaceholder (idText());
    owner.layoutPage();
    layoutDeleteBox();
    deleteBox.repaint();
}

bool AccountPage::deletionConfirmed() const
{
    const auto* me = signedIn (core);
    return me != nullptr && deletionNameMatches (deleteName.getText(), me->username);
}

juce::String AccountPage::deleteBody() const
{
    return utf8 ("30일 안에 다시 로그인하면 탈퇴가 취소되고 친구 ") + juce::String ((int) core.appStore().state().friends.size())
           + utf8 ("명과 설정이 그대로 돌아와요. 30일이 지나면 되돌릴 수 없어요");
}

int AccountPage::deleteBodyHeight (int w) const
{
    return wrappedTextHeight (deleteBody(), w - 24, 12.0f, 400, 6.0f);
}

void AccountPage::layoutDeleteBox()
{
    const int w = deleteBox.getWidth();
    if (deleteStage == 1)
        layoutButtonRow ({ &deleteCancel, &deleteContinue }, { 12, deleteBodyHeight (w) + 47, w - 24, 19 }, 9);
    else if (deleteStage == 2)
    {
        deleteName.setBounds (12, 65, w - 24, 32);
        layoutButtonRow ({ &deleteCancel, &deleteConfirm }, { 12, 106, w - 24, 19 }, 9);
    }
}

void AccountPage::paintDeleteBox (juce::Graphics& g)
{
    const int w = deleteBox.getWidth();
    drawLine (g, deleteStage == 1 ? utf8 ("정말 탈퇴할까요?") : utf8 ("마지막 확인"), palette::ink, { 12, 12, w - 24, 17 }, 600, 13.0f);
    if (deleteStage == 1)
    {
        drawWrappedText (g, deleteBody(), { 12, 38, w - 24, deleteBodyHeight (w) }, palette::inkSecondary, 12.0f, 400, 6.0f);
        return;
    }
    juce::AttributedString s;
    s.append (utf8 ("확인을 위해 내 아이디 "), font (400, 12.0f), palette::inkSecondary);
    s.append (idText(), font (600, 12.0f), palette::ink);
    s.append (utf8 ("을(를) 입력해 주세요"), font (400, 12.0f), palette::inkSecondary);
    juce::TextLayout layout;
    layout.createLayout (s, (float) (w - 24));
    layout.draw (g, juce::Rectangle<int> (12, 38, w - 24, 18).toFloat());
    if (deleteError.isNotEmpty())
        drawLine (g, deleteError, palette::danger, { 12, deleteBox.getHeight() - 28, w - 24, 16 });
}

//==============================================================================
void AccountPage::loadRecentMembers()
{
    closeReviewPopover();
    recent.state = 0;
    recent.syncRows();
    recent.slow = false;
    recent.hovered = -1;
    recent.resized();
    recent.repaint();
    owner.layoutPage();

    const int generation = ++recentGeneration;
    delayed.after (300, [this, token = alive.token(), generation] {
        if (token.alive() && generation == recentGeneration && recent.state == 0)
        {
            recent.slow = true;
            recent.repaint();
        }
    });
    if (auto* service = account())
        service->loadRecentMembers (core::whileAlive<std::vector<core::RecentMember>> (
            alive, [this, generation] (core::Result<std::vector<core::RecentMember>> r) {
                if (generation == recentGeneration)
                    recentLoaded (std::move (r));
            }));
}

void AccountPage::recentLoaded (core::Result<std::vector<core::RecentMember>> r)
{
    recent.loadedAt = nowMs();
    recent.state = r.ok ? 2 : 1;
    recent.items = r.ok ? std::move (*r.value) : std::vector<core::RecentMember>();
    recent.syncRows();
    owner.layoutPage();
}

void AccountPage::openRecentProfile (const core::UserPublic& user)
{
    auto& launcher = owner.profileLauncher();
    launcher.onReportWindowExpired = [this, token = alive.token()] {
        if (token.alive())
            loadRecentMembers();
    };
    launcher.openProfile (user);
}

void AccountPage::toggleReviewPopover (int index)
{
    if (index < 0 || index >= (int) recent.items.size())
        return;
    const auto& item = recent.items[(size_t) index];
    if (reviewLayer != nullptr && recent.openId == item.user.id)
        return closeReviewPopover();
    closeReviewPopover();
    if (! item.myReview.has_value())
        return;
    const auto state = core::review::buttonState (*item.myReview, nowMs());
    if (state != core::review::ButtonState::review && state != core::review::ButtonState::edit)
        return;

    auto popover = std::make_unique<ReviewPickPopover> (*item.myReview);
    picker = popover.get();
    const auto userId = item.user.id;
    picker->onSubmit = [this, userId] (const juce::String& rating, const juce::StringArray& items) {
        if (picker == nullptr || account() == nullptr)
            return;
        picker->setSending (true);
        account()->review (userId, rating, items,
                           core::whileAlive<core::ReviewState> (alive, [this, userId] (core::Result<core::ReviewState> r) {
                               reviewDone (userId, std::move (r));
                           }));
    };
    picker->onLayoutChange = [this] { positionReviewPopover(); };
    reviewLayer = std::make_unique<ReviewLayer> (std::move (popover));
    reviewLayer->onDismiss = [this] { closeReviewPopover(); };
    recent.openId = userId;
    owner.addAndMakeVisible (*reviewLayer);
    recent.syncRows();
    positionReviewPopover();
    reviewLayer->toFront (false);
}

void AccountPage::closeReviewPopover()
{
    picker = nullptr;
    reviewLayer.reset();
    if (recent.openId.isNotEmpty())
    {
        recent.openId = {};
        recent.syncRows();
    }
}

void AccountPage::positionReviewPopover()
{
    if (reviewLayer == nullptr || picker == nullptr)
        return;
    reviewLayer->setBounds (owner.getLocalBounds());
    for (size_t i = 0; i < recent.items.size() && i < recent.rateButtons.size(); ++i)
        if (recent.items[i].user.id == recent.openId)
        {
            auto& button = *recent.rateButtons[i];
            const auto anchor = reviewLayer->getLocalArea (&button, button.getLocalBounds());
            reviewLayer->placePopover (anchor, 288, picker->preferredHeight(), false, 6);
        }
}

void AccountPage::reviewDone (const juce::String& userId, core::Result<core::ReviewState> r)
{
    if (r.ok)
    {
        for (auto& item : recent.items)
            if (item.user.id == userId)
                item.myReview = *r.value;
        closeReviewPopover();
        recent.syncRows();
        owner.showToast (core::review::submittedText(), {}, 6000);
        return;
    }
    const auto failure = reviewFailureFor (r.error.code);
    if (failure.closes)
    {
        closeReviewPopover();
        loadRecentMembers();
    }
    else if (picker != nullptr)
    {
        picker->setSending (false);
        picker->setError (failure.text);
    }
}

juce::StringArray AccountPage::describeRecent() const
{
    if (recent.state == 0)
        return { "loading" };
    if (recent.state == 1)
        return { "failed" };
    if (recent.items.empty())
        return { "empty" };
    juce::StringArray out;
    for (const auto& item : recent.items)
        out.add (core::displayName (item.user) + "|" + recentAgoText (item.lastTogetherAt, recent.loadedAt));
    return out;
}

/** What a probe gives on the account page, or none on any other page. */
template <typename R, typename F>
R onAccountPage (Page& page, R none, F f)
{
    auto* a = dynamic_cast<AccountPage*> (&page);
    return a != nullptr ? f (*a) : none;
}

} // namespace

//==============================================================================
void layoutButtonRow (const std::vector<juce::Component*>& items, juce::Rectangle<int> area, int gap)
{
    int right = area.getRight();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        auto* c = *it;
        if (c == nullptr || ! c->isVisible())
            continue;
        auto* button = dynamic_cast<Button*> (c);
        const int w = button != nullptr ? button->preferredWidth() : c->getWidth();
        const int h = juce::jmin (c->getHeight() < 1 ? 19 : c->getHeight(), area.getHeight());
        c->setBounds (right - w, area.getY() + (area.getHeight() - h) / 2, w, h);
        right -= w + gap;
    }
}

juce::String recentAgoText (const std::optional<juce::String>& isoTime, int64_t now)
{
    if (! isoTime.has_value())
        return utf8 ("지금");
    const auto minutes = (now - core::parseIsoTime (*isoTime)) / 60000;
    if (minutes <= 0)
        return utf8 ("방금");
    if (minutes < 60)
        return juce::String (minutes) + utf8 ("분 전");
    return juce::String (juce::jmin ((int64_t) 23, minutes / 60)) + utf8 ("시간 전");
}

juce::String sanctionKindLabel (const core::SanctionItem& item)
{
    if (item.kind == "warning")
        return utf8 ("경고");
    if (item.kind == "photo_removal")
        return utf8 ("사진 지움");
    return utf8 ("정지");
}

int sanctionTagWidth (const core::SanctionItem& item)
{
    return (int) stringWidth (font (500, 11.0f), sanctionKindLabel (item)) + 8;
}

juce::AttributedString sanctionLine (const core::SanctionItem& item, juce::Time now)
{
    const auto reason = sanctionReasonLabel (item.reason);

    const auto body = font (400, 13.0f);
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (19.0f - body.getHeight());
    s.append (reason, body, palette::ink);
    juce::String suffix;
    if (item.status == "lifted")
        suffix = utf8 (" · 일찍 해제됨");
    else if (item.status == "scheduled" && item.startsAt.has_value())
        suffix = utf8 (" · 예정 (") + koreanDate (juce::Time (core::parseIsoTime (*item.startsAt)), now) + utf8 ("부터)");
    if (suffix.isNotEmpty())
        s.append (suffix, body, palette::inkSecondary);
    return s;
}

bool deletionNameMatches (const juce::String& typed, const juce::String& username)
{
    auto text = typed.trim();
    while (text.startsWithChar ('@'))
        text = text.substring (1);
    return username.isNotEmpty() && text == username;
}

std::unique_ptr<SettingsModal::Page> makeAccountPage (SettingsModal& owner)
{
    return std::make_unique<AccountPage> (owner, owner.core);
}

juce::StringArray describeRecentMembers (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) { return a.describeRecent(); });
}

juce::StringArray describeRecentRows (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) {
        juce::StringArray out;
        for (size_t i = 0; i < a.recent.items.size(); ++i)
        {
            const auto name = core::displayName (a.recent.items[i].user);
            auto* b = i < a.recent.rateButtons.size() ? a.recent.rateButtons[i].get() : nullptr;
            if (b == nullptr || ! b->isVisible())
                out.add (name + "|-");
            else
                out.add (name + "|" + b->getButtonText() + "|" + (b->colours().text == palette::inkTertiary ? "dim" : "on") + "|"
                         + b->getTooltip());
        }
        return out;
    });
}

void openRecentMemberProfile (SettingsModal::Page& page, const juce::String& userId)
{
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        for (const auto& item : a->recent.items)
            if (item.user.id == userId)
                return a->openRecentProfile (item.user);
}

void clickRecentRate (SettingsModal::Page& page, const juce::String& name)
{
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        for (size_t i = 0; i < a->recent.items.size() && i < a->recent.rateButtons.size(); ++i)
            if (core::displayName (a->recent.items[i].user) == name)
                return a->recent.rateButtons[i]->triggerClick();
}

ReviewPickPopover* recentReviewPopover (SettingsModal::Page& page)
{
    return onAccountPage (page, (ReviewPickPopover*) nullptr, [] (AccountPage& a) { return a.picker; });
}

juce::String describeAccountErrors (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::String(), [] (AccountPage& a) { return a.accountErrors(); });
}

juce::StringArray describeSanctions (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) {
        juce::StringArray out;
        for (const auto& item : a.sanctions.items)
            out.add (sanctionKindLabel (item) + "|" + sanctionLine (item, juce::Time::getCurrentTime()).getText());
        return out;
    });
}

juce::String describeAccountState (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::String(), [] (AccountPage& a) {
        return juce::StringArray { juce::String (a.emailStage), a.emailError, a.codeLine(), a.passwordError,
                                   juce::String (a.deleteStage), a.deleteError }
            .joinIntoString ("|");
    });
}

void reloadRecentMembers (SettingsModal::Page& page)
{
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        a->loadRecentMembers();
}

} // namespace ravu::ui
