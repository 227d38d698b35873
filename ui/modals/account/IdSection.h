#pragma once

#include "core/base/Text.h"
#include "ui/modals/account/AccountParts.h"

namespace ravu::ui::account
{

/** The account page's "아이디" row: the user's id with a button that copies it. Message thread. */
class IdSection
{
public:
    IdSection (SettingsModal::Page& page, core::RavuCore& core);

    void refresh() { box.repaint(); }

    class IdBox : public juce::Component
    {
    public:
        explicit IdBox (core::RavuCore& core);
        void paint (juce::Graphics& g) override;
        void resized() override;

        Button copy { ButtonVariant::chip, core::text::utf8 ("복사") };

    private:
        core::RavuCore& core;
    };

    SettingsModal::Row row { core::text::utf8 ("아이디"), core::text::utf8 ("친구가 나를 추가할 때 이 아이디를 입력해요") };
    IdBox box;
};

} // namespace ravu::ui::account
