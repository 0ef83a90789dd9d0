// The set-up of the native text widgets of skins: edit boxes (colours, edges, font, commit on each keystroke or
// at the end of editing, size, attachment, font objects) and tooltip windows (show on click, their own font).
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::GUI::Widgets {
class CTextEditBoxBase;
class CTooltipBase;
} // namespace Tessik::GUI::Widgets

namespace Tessik::AppEngine {

class CSkinUIElementsHandler;

// Also attaches the box as a native widget; false when the attachment or the font objects failed.
bool SetUpTextEditBox(CSkinUIElementsHandler& handler, GUI::Widgets::CTextEditBoxBase& box,
                      const Containers::IConstNamedAttributes& attributes);
// The tooltip's font starts from the system font with the element's size mode, then takes the font attributes.
void ApplyTooltipAttributes(CSkinUIElementsHandler& handler, GUI::Widgets::CTooltipBase& tooltip,
                            const Containers::IConstNamedAttributes& attributes);

} // namespace Tessik::AppEngine
