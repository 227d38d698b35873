#pragma once

#include "ui/app/RavuEditor.h"

namespace ravu::ui::dev
{

/** The editor's maker of developer screens: "widgets" gives the widget gallery, "dev-jam" the
    developer jam screen (only while the core has a jam session), any other name null. */
RavuEditor::DevScreenMaker devScreenMaker();

} // namespace ravu::ui::dev
