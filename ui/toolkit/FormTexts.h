#pragma once

#include "core/base/ApiError.h"
#include "core/model/Rules.h"

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** The text a form shows for a failed request when it has none of its own for the code. */
juce::String errorText (const core::ApiError& error);

/** What the e-mail, nickname and password rules' verdicts mean to the user; empty for ok,
    empty and every verdict the rule never gives. Pure; any thread. */
juce::String emailRuleText (core::rules::Verdict verdict);
juce::String nicknameRuleText (core::rules::Verdict verdict);
juce::String passwordRuleText (core::rules::Verdict verdict);

} // namespace ravu::ui
