// The room chat with 5,000 messages: a page-by-page scroll (layouts made and rows painted per
// page) beside the reference of laying every row out afresh, which a relayout without reuse pays.
#include "ui/screens/ChatPanel.h"

#include "support/ManualScheduler.h"
#include "ui/toolkit/Fonts.h"

#include <benchmark/benchmark.h>

using namespace ravu;

namespace
{

constexpr int messageCount = 5000;

struct ChatOf5000
{
    ChatOf5000()
    {
        channel.open ("r1", "me");
        for (int i = 0; i < messageCount; ++i)
        {
            core::ChatMessage m;
            m.id = "m" + juce::String (i);
            m.roomId = "r1";
            // Every third message is the user's own and the rest rotate through u0 to u6: 3 gives
            // "me", 4 gives "u4", 8 gives "u1".
            m.sender.id = i % 3 == 0 ? "me" : "u" + juce::String (i % 7);
            m.text = juce::String::fromUTF8 (i % 5 == 0 ? "오늘 합주 https://example.com/song 들어 보세요 \xF0\x9F\x8E\xB8"
                                                         : "좋아요, 다음 곡은 템포를 조금 올려서 해 봐요. 한 번 더 갈게요!")
                   + " " + juce::String (i);
            m.sentAt = "2026-01-02T03:04:05Z";
            channel.messageReceived (m);
        }
        panel.setSize (340, 640);
    }

    // Declaration order matters: JUCE is initialised first and shut down last, and the panel is
    // destroyed before the channel it was built on, the channel before its scheduler.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    test::ManualScheduler scheduler;
    core::ChatChannel channel { scheduler, [] (auto&&...) {}, [] (auto&&...) {} };
    ui::ChatPanel panel { channel, [] (const juce::String& id) { return id; } };
};

ChatOf5000& chat()
{
    // Built on first use and shared by the benchmarks, so filling 5,000 messages happens once and
    // outside the timed loops.
    static ChatOf5000 instance;
    return instance;
}

void paintVisible (ui::ChatPanel& panel, juce::Image& image)
{
    const int y = panel.viewport.getViewPositionY();
    juce::Graphics g (image);
    // Shifting the origin up by the scroll position puts the visible part at the top of the image;
    // the clip, given in the view's own coordinates, then limits painting to that part.
    g.setOrigin ({ 0, -y });
    g.reduceClipRegion (0, y, panel.view.getWidth(), panel.viewport.getHeight());
    panel.view.paint (g);
}

void BM_ChatScrollPage (benchmark::State& state)
{
    auto& c = chat();
    auto& panel = c.panel;
    juce::Image image (juce::Image::ARGB, panel.view.getWidth(), panel.viewport.getHeight(), true);
    int64_t layouts = 0, painted = 0, steps = 0;
    int y = 0;
    for (auto _ : state)
    {
        const int page = panel.viewport.getHeight();
        // Returns to the top when a whole page would no longer fit. With a page of 600 and a view
        // of 2000, y runs 0, 600, 1200 and then 0, since 1200 + 1200 exceeds 2000.
        y = y + page + page > panel.view.getHeight() ? 0 : y + page;
        // The view's counters keep running across benchmarks, so only the difference over one step
        // is added.
        const int builtBefore = panel.view.layoutsBuilt(), paintedBefore = panel.view.itemsPainted();
        panel.viewport.setViewPosition (0, y);
        panel.refitChatList();
        paintVisible (panel, image);
        layouts += panel.view.layoutsBuilt() - builtBefore;
        painted += panel.view.itemsPainted() - paintedBefore;
        ++steps;
    }
    state.counters["layouts_per_step"] = (double) layouts / (double) steps;
    state.counters["rows_painted_per_step"] = (double) painted / (double) steps;
    state.counters["rows"] = (double) panel.view.getItems().size();
}
BENCHMARK (BM_ChatScrollPage)->Unit (benchmark::kMicrosecond);

// No message is added in the loop: each step times updateChatLayout on the same list, and
// layouts_per_step shows how many layouts it had to build.
void BM_ChatNewMessageRelayout (benchmark::State& state)
{
    auto& c = chat();
    int64_t layouts = 0, steps = 0;
    for (auto _ : state)
    {
        const int before = c.panel.view.layoutsBuilt();
        c.panel.updateChatLayout();
        layouts += c.panel.view.layoutsBuilt() - before;
        ++steps;
    }
    state.counters["layouts_per_step"] = (double) layouts / (double) steps;
}
BENCHMARK (BM_ChatNewMessageRelayout)->Unit (benchmark::kMicrosecond);

// A new view in each iteration has no earlier layouts to reuse, so the time covers its
// construction, the layout of all items at the panel's width and its destruction.
void BM_ChatEveryRowLaidOutAfresh (benchmark::State& state)
{
    auto& c = chat();
    const int width = c.panel.view.getWidth();
    for (auto _ : state)
    {
        ui::ChatView fresh (c.channel, [] (const juce::String& id) { return id; });
        benchmark::DoNotOptimize (fresh.layoutItems (width));
    }
}
// Three fixed iterations bound the run, instead of letting the library choose a count.
BENCHMARK (BM_ChatEveryRowLaidOutAfresh)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace
