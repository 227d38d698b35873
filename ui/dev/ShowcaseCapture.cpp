// The showcase's closing steps: the scene settles, the window leaves the screen, and the editor
// is rendered into a still or numbered video frames with a layout file beside them. The meters
// follow a frame clock of 30 frames per second, not the time rendering takes.
#include "ui/dev/Showcase.h"

#include "core/base/AtomicFile.h"
#include "core/base/Text.h"
#include "ui/toolkit/PingBadge.h"

#include <cxxabi.h>
#include <typeinfo>

namespace ravu::ui::dev
{
using core::text::utf8;

// typeid on a reference to a polymorphic object gives its dynamic type, so a subclass is reported
// by its own name even though the parameter is a plain Component. The layout file stores the
// result, and findByTypeName searches in it.
juce::String typeName (const juce::Component& component)
{
    // __cxa_demangle allocates its result with malloc, so it is released with free after the text
    // has been copied into name. If demangling fails, the raw name is used and free receives a
    // null pointer, which it accepts.
    const char* raw = typeid (component).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle (raw, nullptr, nullptr, &status);
    juce::String name (status == 0 && demangled != nullptr ? demangled : raw);
    std::free (demangled);
    return name.replace ("struct ", "").replace ("class ", "");
}

namespace
{
// Captures are written whole or not at all: a full disk fails the capture and leaves the last one.
constexpr mode_t captureMode = 0644;

/** JSON in its multi-line form, UTF-8 without byte-order mark, with CR LF line ends. */
bool writeJson (const juce::File& file, const juce::var& value)
{
    // Line ends are first brought down to LF and then widened. Without the first pass, a CR LF
    // already in the text would come out as CR CR LF.
    const auto text = juce::JSON::toString (value, false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
    return core::atomicfile::replace (file, text, captureMode) == 0;
}
} // namespace

void Showcase::addCaptureSteps()
{
    // Detaching must come before either capture step: it fills meters and sets meterBaseMs, and
    // setFrame reads both. The still step is given at least 450, so a frameWaitMs of 100 becomes
    // 450 while 800 stays 800.
    addStep (2500, "settle", {}, {});
    addStep (0, "detach", [this] { detach(); }, {});
    if (opts.isVideo())
        addStep (0, "video", [this] { startVideo(); }, {});
    else
        addStep (juce::jmax (450, opts.frameWaitMs), "still", [this] { captureStill(); }, {});
}

void Showcase::detach()
{
    auto* editor = editorRef.getComponent();
    if (editor == nullptr)
        return;
    // Removing the top-level window from the desktop doesn't delete the editor, which can still be
    // resized and drawn into an image.
    if (auto* top = editor->getTopLevelComponent(); top != nullptr && top->isOnDesktop())
        top->removeFromDesktop();
    // The pointer may rest over a control: a move seen off the desktop sends every hovered
    // component its exit, so no hover look or tooltip reaches the capture.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        source.triggerFakeMove();
    // Looks through the editor's direct children and hides the resize corner, so that the drag
    // handle isn't part of the picture.
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            child->setVisible (false);
    // Both sides must be positive, otherwise the editor keeps its present size. A capture-size of
    // "1280" leaves the height at 0 and so changes nothing.
    if (opts.width > 0 && opts.height > 0)
        editor->setSize (opts.width, opts.height);
    collectMeters (*editor);
    // The base lies 100 s ahead of the present. For a video the earliest warm-up frame, -360,
    // falls 12 s before the base and is still 88 s ahead of now.
    meterBaseMs = juce::Time::getMillisecondCounterHiRes() + 100000.0;
    // Runs the meters through 360 frames, 12 s at 30 frames per second, so they have a past when
    // the capture begins. A video warms up on -360 to -1 and then starts at 0; a still at 2000 ms
    // warms up on -300 to 59, and captureStill then sets frame 60.
    const int end = opts.isVideo() ? 0 : stillFrame (opts.stillAtMs);
    for (int f = end - 360; f < end; ++f)
        setFrame (f);
}

// Walks the whole tree, hidden components included, so a meter that is out of sight at this moment
// is advanced as well.
void Showcase::collectMeters (juce::Component& component)
{
    if (auto* meter = dynamic_cast<Meter*> (&component))
        meters.emplace_back (meter);
    for (auto* child : component.getChildren())
        collectMeters (*child);
}

// Puts the meters at the time of frame f, independent of the real clock: frame 45 is meterBaseMs +
// 1500 ms. Frames may be negative, as in the warm-up. The 1000.0 keeps the division in floating
// point, so 33.3 ms steps aren't cut to whole milliseconds.
void Showcase::setFrame (int f)
{
    for (auto& meter : meters)
        if (meter != nullptr)
            meter->advance (meterBaseMs + f * 1000.0 / captureFps);
}

// Gathers badge texts depth first, a parent before its children. A hidden child is skipped with
// everything below it, so the texts match what the frame shows.
void Showcase::collectPingTexts (juce::Component& component, juce::Array<juce::var>& texts)
{
    if (auto* badge = dynamic_cast<PingBadge*> (&component))
        texts.add (badge->getText());
    for (auto* child : component.getChildren())
        if (child->isVisible())
            collectPingTexts (*child, texts);
}

bool Showcase::renderPng (const juce::File& file)
{
    auto* editor = editorRef.getComponent();
    if (editor == nullptr)
        return false;
    // The scale multiplies the pixel size: an editor 900 wide gives an image 1800 wide at scale 2.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, opts.scale);
    if (! image.isValid())
        return false;
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, encoded) && core::atomicfile::replace (file, encoded.getMemoryBlock(), captureMode) == 0;
}

void Showcase::captureStill()
{
    setFrame (stillFrame (opts.stillAtMs));
    const auto file = opts.outputFolder.getChildFile (captureName() + ".png");
    // A capture without its layout file is no capture: both must be written.
    const bool rendered = renderPng (file);
    // writeLayoutJson stands first in the && so that it still runs after a failed render.
    const bool ok = writeLayoutJson() && rendered;
    line ("still " + file.getFullPathName() + (ok ? " ok" : " FAILED"));
    // ok is copied into the lambda, and the Showcase arrives as its argument, so nothing here
    // refers to a local of this function.
    post ([ok] (Showcase& s) {
        if (s.onFinished)
            s.onFinished (ok ? 0 : 1);
    });
}

void Showcase::startVideo()
{
    opts.outputFolder.getChildFile ("frames").createDirectory();
    frame = 0;
    continueVideo();
}

// Frames are made by two methods posting each other: this one posts captureFrame after
// frameWaitMs, and captureFrame posts this one again with the number raised by one. With a
// frameCount of 360, frames 0 to 359 are drawn, and the call that finds 360 finishes the run.
void Showcase::continueVideo()
{
    if (frame >= opts.frameCount)
    {
        const auto pings = opts.outputFolder.getChildFile ("frames").getChildFile ("pings.json");
        // The layout is written a second time over the one from frame 0, so the file that stays
        // describes the editor after the last frame, including the chat lines added on the way.
        if (! writeLayoutJson())
            return fail ("write " + layoutFile().getFullPathName());
        if (! writeJson (pings, pingRecord))
            return fail ("write " + pings.getFullPathName());
        line ("video done " + juce::String (opts.frameCount) + " frames");
        if (onFinished)
            onFinished (0);
        return;
    }
    // Writing the layout before the first frame lets a folder that can't be written end the run
    // before time is spent on rendering.
    if (frame == 0 && ! writeLayoutJson())
        return fail ("write " + layoutFile().getFullPathName());
    // Scene time comes from the frame number, so the two chat lines fall on the same frames
    // however slow rendering is: 4000 ms is frame 120 and 8000 ms is frame 240. The conditions
    // stay true afterwards, and the flags keep each line from being sent again.
    const double t = frame * 1000.0 / captureFps;
    if (auto* jam = core.jamSession())
    {
        if (t >= 4000.0 && ! saidBass)
        {
            saidBass = true;
            say (demoMembers[3], utf8 ("베이스 잘 들려요? 조금 올릴까요?"));
        }
        if (t >= 8000.0 && ! sentBridge)
        {
            sentBridge = true;
            jam->chat().send (utf8 ("좋아요. 브릿지만 한 번 더 가요"));
        }
    }
    post ([] (Showcase& s) { s.captureFrame(); }, opts.frameWaitMs);
}

void Showcase::captureFrame()
{
    setFrame (frame);
    const auto file = opts.outputFolder.getChildFile ("frames").getChildFile (frameFileName (frame));
    if (! renderPng (file))
    {
        fail ("render " + file.getFullPathName());
        return;
    }
    juce::Array<juce::var> texts;
    if (auto* editor = editorRef.getComponent())
        collectPingTexts (*editor, texts);
    // Adds one array per rendered frame, in frame order, and an empty one when no badge is
    // visible, so entries and frames stay in step.
    pingRecord.add (texts);
    if (frame % captureFps == 0)
        line ("frame " + juce::String (frame));
    ++frame;
    post ([] (Showcase& s) { s.continueVideo(); });
}

juce::File Showcase::layoutFile() const
{
    return opts.outputFolder.getChildFile (captureName() + ".layout.json");
}

bool Showcase::writeLayoutJson()
{
    auto* editor = editorRef.getComponent();
    if (editor == nullptr)
        return false;
    // nodes is a flat list filled by writeLayoutNode, starting at the editor with parent -1.
    // Positions and sizes are in unscaled editor units; the scale is stored beside them to convert
    // to image pixels, x 100 at scale 2 being pixel 200.
    juce::Array<juce::var> nodes;
    writeLayoutNode (*editor, *editor, -1, nodes);
    auto* o = new juce::DynamicObject();
    o->setProperty ("scene", opts.scene);
    o->setProperty ("plugin", core.configuration().isPlugin);
    o->setProperty ("width", editor->getWidth());
    o->setProperty ("height", editor->getHeight());
    o->setProperty ("scale", opts.scale);
    o->setProperty ("nodes", nodes);
    // The var takes a counted reference to the object made with new and releases it, so there is
    // no delete.
    return writeJson (layoutFile(), juce::var (o));
}

void Showcase::writeLayoutNode (juce::Component& component, juce::Component& editor, int parent, juce::Array<juce::var>& nodes)
{
    const auto area = editor.getLocalArea (&component, component.getLocalBounds());
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", typeName (component));
    o->setProperty ("parent", parent);
    o->setProperty ("x", area.getX());
    o->setProperty ("y", area.getY());
    o->setProperty ("w", area.getWidth());
    o->setProperty ("h", area.getHeight());
    o->setProperty ("visible", component.isVisible());
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        o->setProperty ("text", button->getButtonText());
    else if (auto* badge = dynamic_cast<PingBadge*> (&component))
        o->setProperty ("text", badge->getText());
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&component); tip != nullptr && tip->getTooltip().isNotEmpty())
        o->setProperty ("tooltip", tip->getTooltip());
    // The index is taken before the node is added and so equals its own place in the list.
    // Children are added later and point back to it, which means a parent stands before its
    // children.
    const int index = nodes.size();
    nodes.add (juce::var (o));
    // A hidden component gets its own node with visible false, but its children are left out.
    if (component.isVisible())
        for (auto* child : component.getChildren())
            writeLayoutNode (*child, editor, index, nodes);
}

} // namespace ravu::ui::dev
