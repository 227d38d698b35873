// The update notice group: a section heading that keeps the home screen banner's place in a run.
#include "ui/selftest/UiSelfTest.h"

#include "core/base/Text.h"

namespace ravu::ui
{
using core::text::utf8;

void UiSelfTest::addUpdateNoticeTests() { addSection (utf8 ("업데이트 알림")); }

} // namespace ravu::ui
