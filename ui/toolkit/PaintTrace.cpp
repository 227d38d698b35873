/*
 * Keeps one process-wide recorder, empty until set, and passes it the component, clip bounds and
 * class name of each traced paint.
 */
#include "ui/toolkit/PaintTrace.h"

namespace ravu::ui
{
namespace
{

PaintRecorder& recorder()
{
    static PaintRecorder instance;
    return instance;
}

} // namespace

void setPaintRecorder (PaintRecorder r)
{
    recorder() = std::move (r);
}

void paintTrace (juce::Component& component, juce::Graphics& g, const char* className)
{
    if (auto& r = recorder())
        r (component, g.getClipBounds(), className);
}

} // namespace ravu::ui
