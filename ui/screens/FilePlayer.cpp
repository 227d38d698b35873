/*
 * Shows and controls the engine's file playback in a panel with two looks, one for a loaded file
 * and one for none. User actions go to the jam session or the engine, and refresh then reads the
 * result back into the controls, so the engine's state decides what is shown. refresh also runs
 * the timer, the visibility of the controls and a new layout. The engine and the jam session can
 * both be null, and each use tests for that first.
 */
#include "ui/screens/FilePlayer.h"

#include "core/base/Text.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"

namespace ravu::ui
{
namespace
{

using core::text::utf8;

// hintHeight measures this text and paint draws it, so both use the same string.
const juce::String& hintText()
{
    static const auto text = utf8 ("파일을 열면 내 소리와 섞여 모두에게 들려요");
    return text;
}

} // namespace

FilePlayer::FilePlayer (core::RavuCore& c) : core (c)
{
    positionSlider.setTooltip (utf8 ("드래그해서 위치 이동"));
    positionSlider.setHelpText (positionSlider.getTooltip());
    // The slider gets an empty value text; the position is written as play time in paint.
    positionSlider.formatValue = [] (float) { return juce::String(); };
    closeButton.setTooltip (utf8 ("파일 닫기"));
    levelSlider.setTooltip (utf8 ("더블클릭하면 0 dB"));
    levelSlider.setHelpText (levelSlider.getTooltip());
    // All controls start hidden; the refresh at the end of the constructor shows the ones that fit
    // the engine's state.
    for (auto* child : std::initializer_list<juce::Component*> { &openButton, &playButton, &positionSlider, &closeButton, &levelSlider })
        addChildComponent (child);

    openButton.onPress = [this] { openFile(); };
    playButton.onClick = [this] {
        // Toggles from what the engine reports now, not from a flag kept here, so a file that has
        // stopped by itself starts again on the next click.
        if (auto* jam = core.jamSession(); jam != nullptr && core.engine() != nullptr)
            jam->setFilePlaying (! core.engine()->isFilePlaying());
        refresh();
    };
    closeButton.onClick = [this] {
        if (auto* jam = core.jamSession())
            jam->closeFile();
        refresh();
    };
    positionSlider.onChange = [this] (float v) {
        // The slider runs from 0 to 1 and is scaled to the file: 0.25 in a file of 200 seconds
        // seeks to second 50.
        if (auto* engine = core.engine())
            engine->seekFile (v * engine->fileLengthSeconds());
    };
    levelSlider.onChange = [this] (float dB) {
        if (auto* engine = core.engine())
            engine->setFileGainDb (dB);
        repaint();
    };
    refresh();
}

FilePlayer::~FilePlayer() = default;

juce::String FilePlayer::playTimeText (double seconds)
{
    // Fractions are dropped and only the seconds are padded: 65.9 gives "1:05", 3725 gives "62:05"
    // and -3 gives "0:00".
    const auto whole = (int64_t) std::floor (juce::jmax (0.0, seconds));
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

bool FilePlayer::loaded()
{
    return core.engine() != nullptr && core.engine()->isFileLoaded();
}

void FilePlayer::refresh()
{
    const bool isLoaded = loaded();
    // The timer runs exactly while a file is loaded. It is touched only when that changes, because
    // refresh is also the timer's own callback.
    if (isLoaded != isTimerRunning())
        isLoaded ? startTimer (250) : stopTimer();
    openButton.setButtonText (utf8 (isLoaded ? "파일 변경" : "파일 열기"));
    openButton.setVisible (true);
    for (auto* child : std::initializer_list<juce::Component*> { &playButton, &positionSlider, &closeButton, &levelSlider })
        child->setVisible (isLoaded);
    if (isLoaded)
    {
        auto& engine = *core.engine();
        // The failure text belongs to the panel without a file, so a loaded file clears it.
        failure.clear();
        const double length = engine.fileLengthSeconds();
        // While the user holds the slider its value is left alone; otherwise the next 250 ms
        // refresh would pull it back to the playing position. A length of 0 gives position 0
        // instead of a division by zero.
        if (! positionSlider.isMouseButtonDown())
            positionSlider.setValue (length > 0.0 ? (float) (engine.filePositionSeconds() / length) : 0.0f, false);
        if (! levelSlider.isMouseButtonDown())
            levelSlider.setValue (engine.fileGainDb(), false);
        playButton.setTooltip (utf8 (engine.isFilePlaying() ? "정지" : "재생"));
    }
    // The open button changes its text, and with it its width, and its place depends on whether a
    // file is loaded, so the layout is redone here.
    resized();
    repaint();
}

// Measures with the same text width as paint: the panel less the button and 45 px of margins. One
// line gives 17; two lines of 17 give 34.
int FilePlayer::hintHeight (int width) const
{
    const int h = (int) std::ceil (theme::textBlockHeight (hintText(), theme::font (400, 12.0f),
                                                           (float) (width - openButton.preferredWidth() - 45), 17.0f));
    return h < 18 ? 17 : h;
}

void FilePlayer::openFile()
{
    const DesktopFileChooser::Request request { utf8 ("재생할 파일"), { "*.wav", "*.aif", "*.aiff", "*.mp3", "*.flac", "*.ogg" },
                                                "filePlayerFolder" };
    juce::Component::SafePointer<FilePlayer> self (this);
    chooser.open (request, [self] (const juce::File& file) {
        if (self == nullptr)
            return;
        auto* jam = self->core.jamSession();
        // The choice can arrive long after the dialog was opened, so the session and the setting
        // that shows the player are checked again before loading.
        if (file.existsAsFile() && jam != nullptr && jam->prefs().filePlayerShown)
            self->load (file);
    });
}

bool FilePlayer::load (const juce::File& file)
{
    auto* jam = core.jamSession();
    const bool ok = jam != nullptr && jam->loadFile (file);
    // A missing session counts as a refusal. The text has to be set before refresh, which clears
    // it if a file is loaded and repaints.
    failure = ok ? juce::String() : utf8 ("이 파일은 재생할 수 없어요");
    refresh();
    return ok;
}

void FilePlayer::resized()
{
    const int w = getWidth(), h = getHeight(), b = openButton.preferredWidth();
    // With a file the button sits in the top row; without one it is centred, at y = 30 in a panel
    // 80 px high.
    openButton.setBounds (w - b - 18, loaded() ? 12 : (h - 19) / 2, b, 19);
    playButton.setBounds (18, 43, 19, 19);
    closeButton.setBounds (w - 37, 43, 19, 19);
    positionSlider.setBounds (46, 43, w - 92, 19);
    levelSlider.setBounds (46, 74, w - 121, 19);
}

void FilePlayer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), b = openButton.preferredWidth();
    g.setColour (palette::surface);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.setColour (palette::line);
    drawRoundedRectSnapped (g, *this, getLocalBounds().toFloat(), 6.0f);

    const auto small = theme::font (400, 12.0f);
    if (loaded())
    {
        auto& engine = *core.engine();
        const auto time = playTimeText (engine.filePositionSeconds()) + " / " + playTimeText (engine.fileLengthSeconds());
        // The time column is measured from a fixed sample rather than the current time, so the
        // file name's space does not change as the digits run.
        const int t = (int) std::ceil (theme::stringWidth (small, "00:00 / 00:00"));
        const int ox = openButton.getX();
        theme::drawTextEllipsized (g, engine.fileName(), theme::emojiFont (600, 14.0f), palette::ink,
                                   juce::Rectangle<int> (18, 12, juce::jmax (0, ox - t - 36), 19).toFloat(), juce::Justification::centredLeft);
        g.setColour (palette::inkSecondary);
        g.setFont (small);
        g.drawText (time, ox - t - 9, 12, t, 19, juce::Justification::centredRight, false);

        const auto pb = playButton.getBounds().toFloat();
        g.setColour (palette::ink);
        if (engine.isFilePlaying())
            g.fillRoundedRectangle (juce::Rectangle<float> (11.0f, 11.0f).withCentre (pb.getCentre()), 2.0f);
        else
            drawIcon (g, Icon::play, juce::Rectangle<float> (12.0f, 14.0f).withCentre (pb.getCentre()).translated (1.0f, 0.0f), palette::ink);
        drawIcon (g, Icon::speakerSmall, { 20.5f, (float) h - 28.5f, 14.0f, 14.0f }, palette::inkSecondary);
        g.setColour (palette::inkSecondary);
        g.setFont (small);
        g.drawText (formatDb (engine.fileGainDb()), w - 66, h - 31, 48, 19, juce::Justification::centredRight, false);
        return;
    }
    theme::drawTextEllipsized (g, utf8 ("재생할 파일 없음"), theme::font (600, 14.0f), palette::inkTertiary,
                               juce::Rectangle<int> (18, 12, juce::jmax (0, w - b - 45), 17).toFloat(), juce::Justification::centredLeft);
    const bool failed = failure.isNotEmpty();
    theme::drawTextBlock (g, failed ? failure : hintText(), small, failed ? palette::danger : palette::inkTertiary,
                          juce::Rectangle<int> (18, 34, juce::jmax (0, w - b - 45), hintHeight (w)).toFloat(), 17.0f,
                          juce::Justification::topLeft);
}

} // namespace ravu::ui
