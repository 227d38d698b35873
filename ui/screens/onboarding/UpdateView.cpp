/*
 * Tells the user that this version cannot connect to the server and offers the way out that fits
 * the host. The constructor picks one of three forms: an in-app updater driven by hooks, a
 * download button, or, in a plugin, text alone. In the updater form, tick turns the hook state
 * into the button's label, its enabled state and a status line, and asks for a new layout when
 * that line changes.
 */
#include "ui/screens/onboarding/OnboardingSteps.h"

#include "ui/screens/onboarding/CardColumn.h"
#include "ui/screens/onboarding/OnboardingParts.h"

namespace ravu::ui::onboarding
{
namespace
{

class UpdateView : public OnboardingScreen::StepView
{
public:
    explicit UpdateView (OnboardingScreen& s) : StepView (s), hooks (s.updateHooks())
    {
        const bool plugin = s.getCore().configuration().isPlugin;
        // The updater needs both the state and proceed hooks; the other hooks are optional and
        // tested before each call. The hooks are held by reference and must outlive this view.
        inApp = ! plugin && hooks.state && hooks.proceed;
        title.setSubtitle (utf8 (plugin ? "이 버전으로는 서버에 연결할 수 없어요. Ravu 앱에서 업데이트해 주세요"
                                        : "이 버전으로는 서버에 연결할 수 없어요. 새 버전으로 업데이트하면 로그인한 그대로 이어서 쓸 수 있어요"));
        addAndMakeVisible (title);
        styleWrapped (status, 0.0f, juce::Justification::centredTop);
        status.lineHeight = 18.0f;
        if (inApp)
        {
            addAndMakeVisible (update);
            addChildComponent (status);
            addAndMakeVisible (site);
            site.onPress = [] { open (downloadPage); };
            update.onPress = [this] {
                const auto st = hooks.state();
                // Moves on when there is a version to fetch or install; in other states the press
                // means check again. The tick afterwards shows the new state at once.
                if (st == SettingsUpdateHooks::available || st == SettingsUpdateHooks::downloaded)
                    hooks.proceed();
                else if (hooks.checkNow)
                    hooks.checkNow();
                tick();
            };
            if (hooks.state() == SettingsUpdateHooks::idle && hooks.checkNow)
                hooks.checkNow();
            tick();
        }
        else if (! plugin)
        {
            addAndMakeVisible (download);
            download.onPress = [] { open (downloadPage); };
        }
    }

    void tick() override
    {
        if (! inApp)
            return;
        const int st = hooks.state();
        juce::String text = utf8 ("업데이트"), line;
        bool active = true;
        const bool daw = hooks.dawPluginActive && hooks.dawPluginActive();
        switch (st)
        {
            case 0:
            case 1: text = utf8 ("새 버전 확인 중…"); active = false; break;
            case 2: line = utf8 ("새 버전이 아직 올라오지 않았어요. 잠시 뒤 다시 확인해 주세요"); text = utf8 ("다시 확인"); break;
            case 3:
                // A plugin in use blocks the update here and the install in state 6.
                if (daw)
                {
                    line = utf8 ("DAW 에서 Ravu 플러그인을 쓰는 동안에는 업데이트할 수 없어요. DAW 를 끄거나 플러그인을 뺀 뒤 업데이트해 주세요");
                    active = false;
                }
                break;
            case 4:
            {
                // A negative value means the progress is unknown, so the percentage is left out;
                // 0.42 reads as "받는 중… 42%".
                const float p = hooks.progress ? hooks.progress() : -1.0f;
                text = p >= 0.0f ? utf8 ("받는 중… ") + juce::String (juce::roundToInt (p * 100.0f)) + "%" : utf8 ("받는 중…");
                active = false;
                break;
            }
            case 5: text = utf8 ("설치하는 중…"); active = false; break;
            case 6:
                text = utf8 ("설치");
                line = utf8 (daw ? "새 버전을 받아 두었어요. DAW 에서 Ravu 플러그인을 빼면 설치할 수 있어요" : "새 버전을 받아 두었어요");
                active = ! daw;
                break;
            case 7: line = utf8 ("업데이트하지 못했어요. 인터넷 연결을 확인하고 다시 시도해 주세요"); text = utf8 ("다시 시도"); break;
            default: break;
        }
        const int problem = hooks.problem ? (int) hooks.problem() : 0;
        // These two messages replace the general ones set in the switch, so they must come after
        // it.
        if (st == 7 && problem == 1)
            line = utf8 ("지금 있는 곳에서는 Ravu를 바꿀 수 없어요. 응용 프로그램 폴더로 옮긴 뒤 다시 켜 주세요");
        if (st == 2 && problem == 2)
            line = utf8 ("새 버전은 이 컴퓨터의 운영체제 버전을 지원하지 않아요. 운영체제를 업데이트한 뒤 다시 확인해 주세요");
        update.setButtonText (text);
        update.setInert (! active);
        update.setEnabled (active);
        // Layout is redone just on a change of the line, since an empty status takes no row in
        // layoutInWidth; repeated ticks in one state cost no relayout.
        if (line != status.getText())
        {
            status.setText (line);
            status.setVisible (line.isNotEmpty());
            screen.relayout();
        }
    }

    int layoutInWidth (int w) override
    {
        CardColumn col (w);
        col.add (title, title.heightFor (w), 0);
        if (inApp)
        {
            col.add (update, 40, CardColumn::groupGap);
            if (status.getText().isNotEmpty())
                col.add (status, status.heightForWidth (w), CardColumn::pairGap);
            col.addLink (site, site.preferredWidth(), CardColumn::fieldGap);
        }
        else if (download.getParentComponent() != nullptr)
            col.add (download, 40, CardColumn::groupGap);
        return col.bottom();
    }

private:
    const SettingsUpdateHooks& hooks;
    bool inApp = false;
    TitleBlock title { utf8 ("업데이트가 필요해요"), {} };
    Text status { {}, 400, 12.0f, palette::inkSecondary };
    Button update { ButtonVariant::primaryLarge, utf8 ("업데이트") };
    Button download { ButtonVariant::secondaryLarge, utf8 ("새 버전 내려받기") };
    Button site { ButtonVariant::link, juce::String (downloadHost) + utf8 (" 에서 직접 내려받기") };
};

} // namespace

std::unique_ptr<OnboardingScreen::StepView> makeUpdateView (OnboardingScreen& screen)
{
    return std::make_unique<UpdateView> (screen);
}

} // namespace ravu::ui::onboarding
