// The update notice group: a section heading that keeps the home screen banner's place in a run.
#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

void UiSelfTest::addUpdateNoticeTests() { addSection (juce::String::fromUTF8 ("업데이트 알림")); }

} // namespace ravu::ui
