#pragma once

#include "core/base/Text.h"
#include "core/model/SanctionItem.h"
#include "ui/modals/account/AccountParts.h"

#include <vector>

namespace ravu::ui::account
{

/** The account page's "제재 기록": the warnings, suspensions and photo removals of the last year
    (voided ones left out), each with its date, kind tag and reason. Answers after the page is
    gone do nothing. Message thread only. */
class SanctionsSection
{
public:
    SanctionsSection (SettingsModal::Page& page, core::RavuCore& core);
    ~SanctionsSection() { alive.end(); }

    void load();

    class List : public juce::Component
    {
    public:
        static constexpr int dateX = 12, dateWidth = 84;

        explicit List (core::RavuCore& c) : core (c) {}

        std::vector<core::SanctionItem> items;
        bool loaded = false;

        int rowHeight (const core::SanctionItem& item, int w) const;
        int heightFor (int w) const;
        void paint (juce::Graphics& g) override;
        /** The moment the lines are told for, on the core's clock. */
        juce::Time now() const { return juce::Time (nowMs (core)); }

    private:
        core::RavuCore& core;
    };

    SettingsModal::Row row { core::text::utf8 ("제재 기록"), core::text::utf8 ("최근 1년 동안 받은 경고·정지·사진 지움이에요") };
    List list;

private:
    SettingsModal& owner;
    core::RavuCore& core;
    core::Liveness alive;
};

int sanctionTagWidth (const core::SanctionItem& item);
/** The reason with its status suffix, wrapped by words on lines 19 pixels apart. */
juce::AttributedString sanctionLine (const core::SanctionItem& item, juce::Time now);

} // namespace ravu::ui::account
