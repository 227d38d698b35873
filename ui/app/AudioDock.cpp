/*
 * Drives two side-by-side audio cards, one for sending and one for monitoring. Button and fader
 * handlers write to the jam session; updateButtons() reads the state back into the controls, and
 * audioStateChanged() calls it only when something on show differs. resized() turns fold progress
 * into card widths, lays out each card and leaves a meter rectangle for placeBoxes(). The meter
 * boxes are children of the dock's parent, so they must be placed again whenever the dock moves,
 * changes visibility or gets a new parent.
 */
#include "ui/app/AudioDock.h"

#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/screens/JamScreen.h"
#include "ui/toolkit/PaintTrace.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
using core::text::utf8;

constexpr int margin = 34;
constexpr int gap = 9;
constexpr int cardCap = 240;
constexpr int controlHeight = 19;

int dockPaints = 0;
int meterPaints = 0;

// An open card gives the meter what the button and 122 px of fixed space leave, held to 84..150:
// with a 70 px button, a 400 px card has 208 left and gets 150, a 240 px card has 48 left and gets
// 84. A closed card's meter is 38 px narrower than the card.
int meterWidthFor (bool open, int cardWidth, int buttonWidth, int closedWidth)
{
    return open ? juce::jlimit (84, 150, cardWidth - buttonWidth - 122) : closedWidth - 38;
}
} // namespace

AudioDock::OpaqueMeterBox::OpaqueMeterBox (const juce::String& tooltip) : MeterBox (tooltip)
{
    // JUCE skips painting what lies behind an opaque component, so paint() has to cover every
    // pixel; its fill does that.
    setOpaque (true);
}

int AudioDock::OpaqueMeterBox::paintCount()
{
    return meterPaints;
}

void AudioDock::OpaqueMeterBox::paint (juce::Graphics& g)
{
    ++meterPaints;
    g.fillAll (palette::surface);
    MeterBox::paint (g);
}

AudioDock::AudioDock (core::RavuCore& c, core::JamSession& j)
    : core (c), jam (j),
      sendButton (ButtonVariant::chip, utf8 ("송출 정지")),
      muteAllButton (ButtonVariant::chip, utf8 ("전체 음소거")),
      inputBox (utf8 ("입력 미터")), outputBox (utf8 ("출력 미터")),
      fold (*this, [this] { resized(); })
{
    // Both indexes must be set before updateButtons() below, which ends in resized() and asks the
    // fold for each panel's progress.
    sendPanel = fold.addPanel ("send", true);
    monitorPanel = fold.addPanel ("mon", true);

    sendCard.setTitle (utf8 ("내 오디오"), true, true);
    monitorCard.setTitle (utf8 ("모니터"), true, true);
    addAndMakeVisible (sendCard);
    addAndMakeVisible (monitorCard);

    sendButton.setTooltip (utf8 ("다른 사람에게 보내는 내 소리"));
    muteAllButton.setTooltip (utf8 ("내가 듣는 모든 소리"));
    sendFader.setTooltip (utf8 ("송출 레벨 · 더블클릭하면 0 dB"));
    sendFader.setHelpText (utf8 ("송출 레벨 · 더블클릭하면 0 dB"));
    masterFader.setTooltip (utf8 ("마스터 볼륨 · 더블클릭하면 0 dB"));
    masterFader.setHelpText (utf8 ("마스터 볼륨 · 더블클릭하면 0 dB"));
    sendCard.addAndMakeVisible (sendButton);
    sendCard.addAndMakeVisible (sendFader);
    monitorCard.addAndMakeVisible (muteAllButton);
    monitorCard.addAndMakeVisible (masterFader);

    sendButton.onPress = [this]
    {
        // A press inverts the engine's state, not the button's, and changes nothing without an
        // engine. onPrefsNotSaved is read at each press, so it can be assigned after construction.
        if (auto* engine = core.engine())
            changeRoomPrefs (jam, [this, engine] { jam.setSendMuted (! engine->isSendMuted()); }, onPrefsNotSaved);
        updateButtons();
    };
    muteAllButton.onPress = [this]
    {
        jam.setMonitorMuted (! jam.isMonitorMuted());
        updateButtons();
    };
    sendFader.onChange = [this] (float dB) { changeRoomPrefs (jam, [this, dB] { jam.setSendGainDb (dB); }, onPrefsNotSaved); };
    masterFader.onChange = [this] (float dB) { changeRoomPrefs (jam, [this, dB] { jam.setMasterVolumeDb (dB); }, onPrefsNotSaved); };
    sendCard.onToggle = [this] (bool expanded)
    {
        // The flag must change first: prepareMove() takes its target widths from the two open
        // flags.
        sendOpen = expanded;
        startMove (sendPanel, sendOpen);
    };
    monitorCard.onToggle = [this] (bool expanded)
    {
        monitorOpen = expanded;
        startMove (monitorPanel, monitorOpen);
    };

    bindMeters();
    jam.addListener (this);
    updateButtons();
}

AudioDock::~AudioDock()
{
    // Keeps audioStateChanged() from arriving once the members it reads are being destroyed.
    jam.removeListener (this);
}

int AudioDock::paintCount()
{
    return dockPaints;
}

void AudioDock::setContentBounds (juce::Rectangle<int> r)
{
    const auto grown = r.expanded (margin);
    setBounds (grown.getX(), grown.getY(), juce::jmax (grown.getWidth(), 0), juce::jmax (grown.getHeight(), 0));
}

void AudioDock::setMinimisedAmount (float amount)
{
    amount = juce::jlimit (0.0f, 1.0f, amount);
    if (amount == minimised)
        return;
    minimised = amount;
    repaint();
}

void AudioDock::raiseOverlays()
{
    // The boxes are the parent's children, so raising the dock does not bring them along. Passing
    // false leaves the keyboard focus where it is.
    inputBox.toFront (false);
    outputBox.toFront (false);
}

int AudioDock::inputChannelsWanted() const
{
    auto* engine = core.engine();
    return juce::jlimit (1, 2, engine != nullptr ? engine->inputChannelCount() : 1);
}

void AudioDock::bindMeters()
{
    if (testLevel)
    {
        const auto level = [] (int channel)
        {
            return 0.35f + 0.3f * (float) std::sin (juce::Time::getMillisecondCounterHiRes() * 0.007 + channel * 1.3);
        };
        inputBox.meter.setSource (2, level);
        outputBox.meter.setSource (2, level);
        return;
    }
    // The engine is looked up on each read, and none reads as silence. While sending is stopped
    // the source switches to the input level, so the user can still see a signal coming in.
    inputBox.meter.setSource (inputChannelsWanted(), [this] (int channel)
    {
        auto* engine = core.engine();
        if (engine == nullptr)
            return 0.0f;
        return engine->isSendMuted() ? engine->inputLevel (channel) : engine->sendLevel (channel);
    });
    outputBox.meter.setSource (2, [this] (int channel)
    {
        auto* engine = core.engine();
        return engine != nullptr ? engine->outputLevel (channel) : 0.0f;
    });
}

void AudioDock::setTestLevel (bool on)
{
    testLevel = on;
    bindMeters();
}

void AudioDock::updateButtons()
{
    auto* engine = core.engine();
    const bool stopped = engine != nullptr && engine->isSendMuted();
    const bool muted = jam.isMonitorMuted();

    sendButton.setOn (stopped);
    sendButton.setButtonText (stopped ? utf8 ("송출 재개") : utf8 ("송출 정지"));
    sendFader.setMuted (stopped);
    inputBox.meter.setMuted (stopped);
    // A fader held by the mouse keeps its value; otherwise a state change during a drag would pull
    // it away from the user.
    if (! sendFader.isMouseButtonDown())
        sendFader.setValue (jam.prefs().sendGainDb, false);

    muteAllButton.setOn (muted);
    muteAllButton.setButtonText (muted ? utf8 ("음소거 해제") : utf8 ("전체 음소거"));
    masterFader.setMuted (muted);
    if (! masterFader.isMouseButtonDown())
        masterFader.setValue (jam.masterVolumeDb(), false);
    outputBox.meter.setLive (! muted);

    // The new labels can change the buttons' preferred widths, from which the meter and fader
    // widths are worked out.
    resized();
}

void AudioDock::audioStateChanged()
{
    if (! testLevel && (int) inputBox.meter.channels().size() != inputChannelsWanted())
        bindMeters();

    auto* engine = core.engine();
    const bool stopped = engine != nullptr && engine->isSendMuted();
    // Comparing first avoids a relayout for notifications that change nothing on show. A held
    // fader counts as settled because updateButtons() would leave it alone anyway.
    const bool settled = sendButton.isOn() == stopped && muteAllButton.isOn() == jam.isMonitorMuted()
                         && (sendFader.isMouseButtonDown() || sendFader.getValue() == jam.prefs().sendGainDb)
                         && (masterFader.isMouseButtonDown() || masterFader.getValue() == jam.masterVolumeDb());
    if (! settled)
        updateButtons();
}

// Resting widths for one combination of open cards, without the gap. With 801 available, both open
// gives 401 and 400, only send open gives 561 and 240, and both closed gives 240 and 240 with the
// remainder left empty.
AudioDock::Widths AudioDock::targetWidths (bool send, bool monitor) const
{
    const int half = available / 2;
    const int c = juce::jmin (half, cardCap);
    if (send && monitor)
        return { available - half, half };
    if (send)
        return { available - c, c };
    if (monitor)
        return { c, available - c };
    return { c, c };
}

// Must run before the fold changes. The sticky widths hold the widest each card is or will be, and
// layoutCard() sizes the sliding controls from them. They reset only when no fold is under way, so
// reversing a move half-way does not make the controls jump in size.
void AudioDock::prepareMove()
{
    const auto target = targetWidths (sendOpen, monitorOpen);
    if (! fold.isAnimating())
        stickySend = stickyMonitor = 0;
    stickySend = juce::jmax (stickySend, sendCard.getWidth(), target.send);
    stickyMonitor = juce::jmax (stickyMonitor, monitorCard.getWidth(), target.monitor);
    // True when the cards fill the space now and will still fill it at the end of the move.
    exactFill = available == sendCard.getWidth() + monitorCard.getWidth() && (sendOpen || monitorOpen);
}

void AudioDock::startMove (int panel, bool open)
{
    prepareMove();
    fold.setOpen (panel, open);
}

void AudioDock::togglePanel (const juce::String& panel)
{
    if (panel == "send")
    {
        sendOpen = ! sendOpen;
        startMove (sendPanel, sendOpen);
    }
    else if (panel == "mon")
    {
        monitorOpen = ! monitorOpen;
        startMove (monitorPanel, monitorOpen);
    }
}

void AudioDock::setPanelFold (const juce::String& panel, double progress)
{
    const bool send = panel == "send";
    if (! send && panel != "mon")
        return;
    (send ? sendOpen : monitorOpen) = false;
    const int index = send ? sendPanel : monitorPanel;
    if (progress < 0.0)
    {
        fold.snap (index, false);
        return;
    }
    prepareMove();
    fold.pin (index, false, progress);
}

void AudioDock::resized()
{
    const auto content = getLocalBounds().reduced (margin);
    const int x0 = content.getX(), y0 = content.getY();
    const int cw = juce::jmax (content.getWidth(), 0), ch = juce::jmax (content.getHeight(), 0);
    available = juce::jmax (cw - gap, 0);
    const int c = juce::jmin (available / 2, cardCap);
    const int J = sendButton.preferredWidth(), K = muteAllButton.preferredWidth();

    const auto meterWidths = [&] (bool s, bool m)
    {
        const auto w = targetWidths (s, m);
        return std::pair<int, int> { meterWidthFor (s, w.send, J, c), meterWidthFor (m, w.monitor, K, c) };
    };

    const bool moving = fold.isAnimating();
    const float ps = fold.progress (sendPanel), pm = fold.progress (monitorPanel);
    int S = 0, M = 0, sendMeter = 0, monitorMeter = 0;
    // Sizes during a move blend the four resting layouts, weighted by both progress values, so the
    // two cards can fold at once. With 800 available, send half closed and monitor open, the
    // layouts 240/560 and 400/400 weigh 0.5 each and give 320/480.
    if (moving)
    {
        double sumS = 0, sumTotal = 0, sumSendMeter = 0, sumMonitorMeter = 0;
        for (int k = 0; k < 4; ++k)
        {
            const bool s = (k & 2) != 0, m = (k & 1) != 0;
            const double w = (s ? ps : 1.0 - ps) * (m ? pm : 1.0 - pm);
            const auto widths = targetWidths (s, m);
            const auto meters = meterWidths (s, m);
            sumS += w * widths.send;
            sumTotal += w * (widths.send + widths.monitor);
            sumSendMeter += w * meters.first;
            sumMonitorMeter += w * meters.second;
        }
        S = (int) std::round (sumS);
        // Subtracting instead of rounding the monitor width separately keeps the right edge from
        // wobbling by a pixel during the move.
        M = exactFill ? available - S : (int) std::round (sumTotal) - S;
        sendMeter = (int) std::round (sumSendMeter);
        monitorMeter = (int) std::round (sumMonitorMeter);
    }
    else
    {
        const auto widths = targetWidths (sendOpen, monitorOpen);
        const auto meters = meterWidths (sendOpen, monitorOpen);
        S = widths.send;
        M = widths.monitor;
        sendMeter = meters.first;
        monitorMeter = meters.second;
    }

    const auto oldSend = sendCard.getBounds(), oldMonitor = monitorCard.getBounds();
    const int sendWidth = juce::jmax (0, juce::jmin (S, cw));
    const int rest = cw - sendWidth;
    const int g = juce::jmin (rest, gap);
    sendCard.setBounds (x0, y0, sendWidth, ch);
    monitorCard.setBounds (x0 + sendWidth + g, y0, juce::jmax (0, juce::jmin (M, rest - g)), ch);
    if (minimised > 0.0f)
    {
        // The dock itself draws the shadows around the cards, so the old and new areas both need
        // repainting, margin included.
        repaint (oldSend.getUnion (sendCard.getBounds()).expanded (margin));
        repaint (oldMonitor.getUnion (monitorCard.getBounds()).expanded (margin));
    }

    layoutCard (sendCard, sendButton, sendFader, inputBox, inputMeterRect, sendOpen, moving, ps, sendMeter, stickySend);
    layoutCard (monitorCard, muteAllButton, masterFader, outputBox, outputMeterRect, monitorOpen, moving, pm, monitorMeter, stickyMonitor);
    placeBoxes();
}

void AudioDock::layoutCard (Card& card, Button& button, DbSlider& fader, MeterBox&, juce::Rectangle<int>& meterRect,
                            bool open, bool moving, float progress, int meterWidth, int sticky)
{
    if (card.isExpanded() != open)
        card.setExpanded (open);
    card.setFoldProgress (progress);

    auto row = card.contentArea();
    row = row.withHeight (juce::jmin (row.getHeight(), 43));
    const int y = row.getY() + 12 + (juce::jmax (row.getHeight() - 24, 0) - controlHeight) / 2;
    const int inner = juce::jmax (row.getWidth() - 36, 0);
    // A meter that fits sits at the right end of the row. A wider one is centred, so both sides
    // overflow equally and are cut off by the intersection at the end.
    const int meterX = meterWidth <= inner ? row.getX() + 18 + inner - meterWidth : row.getX() + 18 + (inner - meterWidth) / 2;
    const juce::Rectangle<int> meter (meterX, y, meterWidth, controlHeight);

    const int bw = button.preferredWidth();
    // The alpha has to be restored here, since a move leaves it at the fold progress.
    if (! moving)
    {
        button.setAlpha (1.0f);
        fader.setAlpha (1.0f);
        button.setVisible (open);
        fader.setVisible (open);
        button.setBounds (row.getX() + 18, y, bw, controlHeight);
        const int faderX = button.getRight() + 12;
        fader.setBounds (faderX, y, juce::jmax (meter.getX() - 12 - faderX, 0), controlHeight);
    }
    else
    {
        // Button and fader keep one size for the whole move and are placed leftwards from the
        // meter, so they slide instead of being squeezed. With a sticky width of 400 and a 70 px
        // button, the meter counts as 150 and the fader is 400 - 38 - 150 - 70 - 24 = 118 wide.
        const int stickyMeter = juce::jlimit (84, 150, sticky - 38 - bw - 84);
        const int f = juce::jmax (sticky - 38 - stickyMeter - bw - 24, 0);
        fader.setBounds (meter.getX() - 12 - f, y, f, controlHeight);
        button.setBounds (fader.getX() - 12 - bw, y, bw, controlHeight);
        button.setVisible (progress > 0.0f);
        fader.setVisible (progress > 0.0f);
        button.setAlpha (progress);
        fader.setAlpha (progress);
    }

    // Converted to dock coordinates and clipped by hand, because the box is not a child of the
    // card and the card cannot clip it.
    meterRect = (meter + card.getPosition()).getIntersection (card.getBounds().reduced (1));
}

void AudioDock::placeBoxes()
{
    const auto place = [this] (MeterBox& box, juce::Rectangle<int> rect)
    {
        // Shifts the rectangle from dock to parent coordinates. A sibling does not inherit the
        // dock's visibility, so that is applied here too.
        box.setBounds (rect + getPosition());
        box.setVisible (isVisible() && getParentComponent() != nullptr && rect.getWidth() > 0 && rect.getHeight() > 0);
    };
    place (inputBox, inputMeterRect);
    place (outputBox, outputMeterRect);
}

void AudioDock::moved()
{
    placeBoxes();
}

void AudioDock::visibilityChanged()
{
    placeBoxes();
}

// JUCE also calls this when a more distant ancestor changes, so boxes already in the right parent
// keep their place in the order.
void AudioDock::parentHierarchyChanged()
{
    auto* parent = getParentComponent();
    for (auto* box : { &inputBox, &outputBox })
    {
        if (parent != nullptr && box->getParentComponent() == parent)
            continue;
        if (auto* old = box->getParentComponent())
            old->removeChildComponent (box);
        if (parent != nullptr)
            parent->addChildComponent (box, parent->getIndexOfChildComponent (this) + 1);
    }
    placeBoxes();
}

bool AudioDock::hitTest (int x, int y)
{
    return sendCard.getBounds().contains (x, y) || monitorCard.getBounds().contains (x, y);
}

void AudioDock::paint (juce::Graphics& g)
{
    ++dockPaints;
    // Without its shadows the dock draws nothing: a neighbour repainting under its margin is no
    // repaint of the dock's own.
    if (minimised <= 0.0f)
        return;
    paintTrace (*this, g, "AudioDock");
    sendShadow.draw (g, *this, sendCard.getBounds().toFloat(), minimised);
    monitorShadow.draw (g, *this, monitorCard.getBounds().toFloat(), minimised);
}

} // namespace ravu::ui
