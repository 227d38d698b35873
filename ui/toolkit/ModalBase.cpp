#include "ui/toolkit/ModalBase.h"

#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

ModalBase::ModalBase() = default;

void ModalBase::closeAnimated (ModalBase&)
{
    // Closing shows no animation yet: the modal is simply gone when its owner deletes it.
}

void ModalBase::paint (juce::Graphics& g)
{
    g.setColour (palette::scrim);
    g.fillRect (backdropBounds());
    paintCard (g);
}

} // namespace ravu::ui
