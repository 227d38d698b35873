// The social links group: the settings' links editor (adding rows, pasted addresses, faulty
// handles while typing and on Enter, server field errors and failed or pending saves, the
// platform list, removal) and the link buttons on profiles, also against a service that sends
// no links. Opened addresses only go to the group's hook.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

void SnsTests::build (UiSelfTest& t)
{
    auto sns = std::make_shared<SnsTests> (t);
    if (sns->core.configuration().isPlugin)
    {
        t.addStep ([&t] { t.info (utf8 ("sns: 플러그인이라 건너뜀")); }, 0);
        return;
    }
    sns->addStartSteps();
    sns->addEmptyEditorSteps();
    sns->addFirstLinkSteps();
    sns->addPastedAddressSteps();
    sns->addFaultyHandleSteps();
    sns->addServerErrorSteps();
    sns->addPlatformListSteps();
    sns->addDotsAndEdgesSteps();
    sns->addPendingSaveSteps();
    sns->addProfileButtonSteps();
    sns->addOldServerSteps();
}

void SnsTests::captureSnsPng (const juce::Image& image, const juce::String& name)
{
    if (image.isValid())
        UiSelfTest::writeCapturePng (image, "sns-" + name);
}

} // namespace ravu::ui::sns
