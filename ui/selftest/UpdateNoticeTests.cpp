/*
 * Registers a self-test group that adds one section heading and no steps or checks.
 */
#include "ui/selftest/UpdateNoticeTests.h"

#include "core/base/Text.h"

namespace ravu::ui
{
using core::text::utf8;

void UpdateNoticeTests::build (UiSelfTest& t) { std::make_shared<UpdateNoticeTests> (t)->addSteps(); }

void UpdateNoticeTests::addSteps() { addSection (utf8 ("업데이트 알림")); }

} // namespace ravu::ui
