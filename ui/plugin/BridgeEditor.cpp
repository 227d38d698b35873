/*
 * Shows the plugin's connection status, a button that starts the app, and an input and an output
 * meter. Nothing is pushed to the editor: a timer asks the link ten times a second for the status
 * and channel counts, and the two refresh methods act only on a difference. The meters fetch their
 * peaks from the link through the callbacks installed here.
 */
#include "ui/plugin/BridgeEditor.h"

#include "core/base/Text.h"
#include "ui/toolkit/Palette.h"

namespace ravu::bridge
{
namespace
{

namespace palette = ravu::ui::palette;
namespace theme = ravu::ui::theme;

using ravu::core::text::utf8;

} // namespace

// Maps the link's status numbers to the line shown; only 5 uses the error text, and an unknown
// number gives an empty line.
juce::String BridgeEditor::statusText (int s, const juce::String& errorText)
{
    switch (s)
    {
        case 0: return utf8 ("Ravu 앱을 켜 주세요");
        case 1: return utf8 ("DAW 가 소리를 보내면 Ravu 에 연결돼요");
        case 2: return utf8 ("Ravu 에 연결됐어요");
        case 3: return utf8 ("다른 트랙의 Ravu 가 연결돼 있어요. 이 트랙은 소리를 내지 않아요");
        case 4: return utf8 ("Ravu 가 업데이트됐어요. DAW 를 다시 켜 주세요");
        case 5: return utf8 ("Ravu 와 연결하지 못했어요 (") + errorText + ")";
        default: return {};
    }
}

BridgeEditor::BridgeEditor (juce::AudioProcessor& processor, BridgeLink& l)
    : juce::AudioProcessorEditor (processor),
      link (l),
      openButton (ravu::ui::ButtonVariant::chip, utf8 ("Ravu 열기")),
      inputMeter (utf8 ("레벨")),
      outputMeter (utf8 ("레벨"))
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (openButton);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    openButton.onPress = [this]
    {
        // A failed start is told on the button itself for 2.5 seconds.
        if (! link.launchApp())
            openButton.showTemporaryText (utf8 ("Ravu 를 찾지 못했어요"), 2500);
    };
    inputMeter.meter.setLive (true);
    outputMeter.meter.setLive (true);
    setResizable (false, false);
    setSize (340, 136);
    // Run once by hand so the window opens with its real state instead of waiting for the first
    // tick.
    refreshStatus();
    refreshMeterChannels();
    startTimerHz (10);
}

BridgeEditor::~BridgeEditor()
{
    // The look-and-feel has to be detached before it is destroyed, as JUCE requires.
    setLookAndFeel (nullptr);
}

void BridgeEditor::timerCallback()
{
    refreshStatus();
    refreshMeterChannels();
}

void BridgeEditor::refreshStatus()
{
    const auto s = link.status();
    const auto text = statusText (s, link.errorText());
    // The button is compared as well as the text, because it starts out visible and must be hidden
    // on the first call when the status is not 0.
    if (text == status && openButton.isVisible() == (s == 0))
        return;
    status = text;
    openButton.setVisible (s == 0);
    // The status line's width depends on whether the button is showing.
    resized();
    repaint();
}

void BridgeEditor::refreshMeterChannels()
{
    // With no channel count from the app, the meter follows the plugin's own input, held to one or
    // two channels.
    int n = link.appSendChannels();
    if (n == 0)
        n = juce::jlimit (1, 2, link.mainInputChannels());
    if (n != inputMeterChannels)
    {
        inputMeterChannels = n;
        if (n == 1)
            inputMeter.meter.setSource (1, [this] (int c) { return c == 0 ? link.takeMonoInputPeak() : 0.0f; });
        else
            inputMeter.meter.setSource (2, [this] (int c) { return c == 0 || c == 1 ? link.takeInputPeak (c) : 0.0f; });
    }

    const int m = juce::jlimit (1, 2, link.mainOutputChannels());
    if (m != outputMeterChannels)
    {
        outputMeterChannels = m;
        outputMeter.meter.setSource (m, [this] (int c) { return c == 0 || c == 1 ? link.takeOutputPeak (c) : 0.0f; });
    }
}

void BridgeEditor::resized()
{
    const auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY();
    // At 340 by 136 the inner area is 308 by 108: the status takes 40 from y 14, the input row 19
    // from y 62 and the output row 19 from y 87. In a smaller window each height is cut to what is
    // left, never below 0.
    const int iw = juce::jmax (b.getWidth() - 32, 0), ih = juce::jmax (b.getHeight() - 28, 0);

    const int bw = openButton.preferredWidth();
    openButton.setBounds (x + 16 + iw - bw, y + 9, bw, 30);

    const int h1 = juce::jmin (ih, 40);
    statusBounds = { x + 16, y + 14, iw - (openButton.isVisible() ? juce::jmin (iw, bw + 8) : 0), h1 };
    const int g1 = juce::jmin (ih - h1, 8);
    const int h2 = juce::jmin (ih - h1 - g1, 19);
    inputRow = { x, y + 14 + h1 + g1, 0, h2 };
    const int r = ih - h1 - g1 - h2;
    const int g2 = juce::jmin (r, 6);
    outputRow = { x, inputRow.getY() + h2 + g2, 0, juce::jmin (r - g2, 19) };

    // The labels take the first 36 pixels of the inner width and the meters the rest, 272 at full
    // size.
    const int meterWidth = juce::jmax (iw - 36, 0);
    inputMeter.setBounds (x + 52, inputRow.getY(), meterWidth, inputRow.getHeight());
    outputMeter.setBounds (x + 52, outputRow.getY(), meterWidth, outputRow.getHeight());
    const int labelWidth = juce::jmin (iw, 36);
    inputRow = inputRow.withX (x + 16).withWidth (labelWidth);
    outputRow = outputRow.withX (x + 16).withWidth (labelWidth);
}

void BridgeEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette::surface);
    theme::drawTextLayout (g, status, theme::font (500, 14.0f), palette::ink, statusBounds.toFloat(), 20.0f,
                           juce::Justification::topLeft);
    const auto labelFont = theme::font (400, 12.0f);
    theme::drawTextEllipsized (g, utf8 ("입력"), labelFont, palette::inkSecondary, inputRow.toFloat(), juce::Justification::centredLeft);
    theme::drawTextEllipsized (g, utf8 ("출력"), labelFont, palette::inkSecondary, outputRow.toFloat(), juce::Justification::centredLeft);
}

} // namespace ravu::bridge
